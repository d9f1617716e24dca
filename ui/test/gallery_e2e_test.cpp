// The gallery under X (Xvfb, xcb platform, GL): every state's screenshot is written,
// has real content, and shows the parts it is about in their colours.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>
#include <functional>
#include <set>

namespace {

// Counts the pixels of area whose red, green and blue each lie within tolerance of target. A null
// area means the whole image, and any other is clipped to the image so that pixelColor never reads
// outside it. QRect's right and bottom are the last column and row inside, hence the <= in both
// loops. An image that failed to load has an empty rect and gives 0.
int CountNear(const QImage& image, QColor target, QRect area = QRect(), int tolerance = 6) {
  if (area.isNull()) area = image.rect();
  area = area.intersected(image.rect());
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - target.red()) <= tolerance &&
          std::abs(c.green() - target.green()) <= tolerance &&
          std::abs(c.blue() - target.blue()) <= tolerance)
        ++n;
    }
  }
  return n;
}

// The gallery runs once for the whole suite. Its screenshots, exit code and output are kept in
// static members that the tests only read, so a test can load any state through Shot without
// starting the program again.
class UiGalleryE2eTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // QCoreApplication keeps references to argc and argv, so both must live as long as the
    // application does; static storage gives them that.
    static int argc = 1;
    static char name[] = "ui_gallery_e2e_test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    dir_ = new QTemporaryDir;
    QProcess gallery;
    QStringList args{QStringLiteral("--screenshots"), dir_->path()};
    QString program = QStringLiteral(ORVANTA_UI_GALLERY);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    gallery.setProcessEnvironment(env);
    // With no display, the gallery's own command line becomes the tail of xvfb-run's: options
    // first, then the program, then --screenshots and the directory. The -a option picks a free
    // server number, so parallel runs do not collide.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
      // Not inside the test script's X server: bring one up for the gallery.
      args = QStringList{"-a", "-s", "-screen 0 1280x1024x24", program} + args;
      program = QStandardPaths::findExecutable("xvfb-run");
    }
    gallery.start(program, args);
    // Waits up to 90 seconds. The result is false on a timeout and also when the program could not
    // be started, so the tests check it before the exit code.
    finished_ = gallery.waitForFinished(90000);
    exitCode_ = gallery.exitCode();
    log_ = QString::fromLocal8Bit(gallery.readAllStandardOutput() + gallery.readAllStandardError());
  }
  static void TearDownTestSuite() {
    // Deleting the QTemporaryDir also removes the screenshots from disk.
    delete dir_;
    dir_ = nullptr;
  }
  static QImage Shot(const char* name) {
    return QImage(dir_->path() + "/" + name + ".png").convertToFormat(QImage::Format_RGB32);
  }

  static inline QTemporaryDir* dir_ = nullptr;
  static inline bool finished_ = false;
  static inline int exitCode_ = -1;
  static inline QString log_;
};

TEST_F(UiGalleryE2eTest, WritesEveryStateWithContent) {
  ASSERT_TRUE(finished_) << log_.toStdString();
  ASSERT_EQ(exitCode_, 0) << log_.toStdString();
  for (const char* name :
       {"01-home", "02-bars", "03-bars-selected", "04-list", "05-list-refreshing",
        "06-toast-success", "07-toast-error", "08-toast-warning", "09-alert", "10-progress",
        "11-download-share", "12-links", "13-widgets", "14-slide-back"}) {
    SCOPED_TRACE(name);
    const QImage image = Shot(name);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 390);
    EXPECT_EQ(image.height(), 844);
    std::set<QRgb> colors;
    // Samples every second pixel in both directions, 195 x 422 points, which is plenty to tell a
    // drawn page from a flat one.
    for (int y = 0; y < image.height(); y += 2)
      for (int x = 0; x < image.width(); x += 2) colors.insert(image.pixel(x, y));
    EXPECT_GT(colors.size(), 64u);
    const int background = CountNear(image, QColor("#1B1F26"), QRect(), 2);
    // Of the 390 x 844 = 329160 pixels, fewer than 312702 may be plain background.
    EXPECT_LT(background, image.width() * image.height() * 95 / 100);
  }
}

TEST_F(UiGalleryE2eTest, StatesShowTheirParts) {
  ASSERT_TRUE(finished_);
  // Toast box below the bar (220 units = 114 px), its icon in its colour.
  const QRect toastBand(0, 114, 390, 80);
  EXPECT_GT(CountNear(Shot("06-toast-success"), QColor("#37455C"), toastBand), 4000);
  // The icon gets a tolerance of 30 and a low threshold: it is small, and its edge pixels are
  // blended with the box behind it.
  EXPECT_GT(CountNear(Shot("06-toast-success"), QColor("#63FFE4"), toastBand, 30), 20);
  EXPECT_GT(CountNear(Shot("07-toast-error"), QColor("#FF7B7B"), toastBand, 30), 20);
  EXPECT_GT(CountNear(Shot("08-toast-warning"), QColor("#FFC95C"), toastBand, 30), 20);
  // The alert's buttons and box in the middle.
  const QRect middle(0, 250, 390, 350);
  const QImage alert = Shot("09-alert");
  EXPECT_GT(CountNear(alert, QColor("#04856F"), middle), 2000);
  EXPECT_GT(CountNear(alert, QColor("#434B59"), middle), 2000);
  EXPECT_GT(CountNear(alert, QColor("#303640"), middle), 10000);
  EXPECT_GT(CountNear(Shot("10-progress"), QColor("#232830"), middle), 300);
  EXPECT_GT(CountNear(Shot("11-download-share"), QColor("#2B313A"), middle), 10000);
  // The spinner under the bar, the links in their colour.
  EXPECT_GT(CountNear(Shot("05-list-refreshing"), QColor("#63FFE4"), QRect(150, 100, 90, 60), 40),
            40);
  // The same rectangle without a refresh must hold none of this colour, which ties the pixels
  // counted above to the spinner.
  EXPECT_EQ(CountNear(Shot("04-list"), QColor("#63FFE4"), QRect(150, 100, 90, 60), 40), 0);
  EXPECT_GT(CountNear(Shot("12-links"), QColor("#63FFE4"), QRect(), 40), 150);
  // The selected department's bar and the selected tab's icon.
  EXPECT_GT(CountNear(Shot("02-bars"), QColor("#63FFE4"), QRect(0, 114, 390, 50), 20), 20);
  // The bottom 54 rows are split into halves of 195 pixels: the selected icon is in the left half
  // here and in the right half in the next state.
  EXPECT_GT(CountNear(Shot("02-bars"), QColor("#63FFE4"), QRect(0, 790, 195, 54), 40), 20);
  EXPECT_GT(CountNear(Shot("03-bars-selected"), QColor("#63FFE4"), QRect(195, 790, 195, 54), 40),
            20);
}

}  // namespace
