// The smaller Qt services, each against what the interfaces promise. Where a double
// exists, the same table runs against it, so that page tests see the real rules.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWindow>
#include <memory>
#include <optional>

#include "platform/fake/fake_browser.h"
#include "platform/fake/fake_preferences.h"
#include "platform/qt/qt_app_files.h"
#include "platform/qt/qt_app_state.h"
#include "platform/qt/qt_back_key.h"
#include "platform/qt/qt_browser.h"
#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_device_identity.h"
#include "platform/qt/qt_gallery.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/qt_preferences.h"
#include "platform/qt/qt_screen.h"
#include "platform/qt/test/qt_test_app.h"

namespace Orvanta::Platform {
namespace {

using Testing::EnsureApp;
using Testing::Spin;
using Testing::WaitUntil;

class QtServicesTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureApp(); }
};

TEST_F(QtServicesTest, BrowserOpensOnlyHttpAndHttps) {
  std::vector<QUrl> opened;
  bool openerSucceeds = true;
  // Stands in for the desktop: it records the URL and reports the success chosen by
  // openerSucceeds, which is captured by reference so that the test can change it later.
  QtBrowser browser([&](const QUrl& url) {
    opened.push_back(url);
    return openerSucceeds;
  });
  FakeBrowser fake;
  // The scheme is compared without regard to case, and a host is required. Leading spaces, spaces
  // in the host and backslashes are refused rather than repaired. In the backslash row parsers
  // disagree on the host: read as a slash it gives example.com, read as user info it gives
  // evil.example.
  const struct {
    const char* url;
    bool opens;
  } cases[] = {
      {"https://example.com/privacy.html?v=3", true},
      {"http://example.com", true},
      {"HTTPS://Example.com/A", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(document.cookie)", false},
      {"ftp://example.com/", false},
      {"intent://scan/#Intent;scheme=zxing;end", false},
      {"mailto:a@example.com", false},
      {"data:text/html,<script>1</script>", false},
      {"", false},
      {"https://", false},
      {" https://example.com", false},
      {"https://exa mple.com/", false},
      {"https://example.com\\@evil.example/", false},
      {"//example.com/", false},
  };
  for (const auto& c : cases) {
    const size_t before = opened.size();
    const BrowserResult expected = c.opens ? BrowserResult::Opened : BrowserResult::Refused;
    EXPECT_EQ(browser.Open(c.url), expected) << c.url;
    EXPECT_EQ(fake.Open(c.url), expected) << "fake: " << c.url;
    // A refused URL must not get as far as the opener, so the list grows by one or stays as it
    // was.
    EXPECT_EQ(opened.size(), before + (c.opens ? 1 : 0)) << c.url;
    if (c.opens) {
      EXPECT_EQ(opened.back(), QUrl(QString::fromUtf8(c.url))) << c.url;
    }
  }
  // A permitted URL that the desktop could not open is Failed, which callers can tell from
  // Refused.
  openerSucceeds = false;
  EXPECT_EQ(browser.Open("https://example.com/"), BrowserResult::Failed);
}

TEST_F(QtServicesTest, MacAddressFromTheInterfaceList) {
  // The all-zero and the empty entry are skipped and the first usable one wins, so
  // a4:5e:60:c2:1f:0b becomes A45E60C21F0B, without colons and in upper case. The address after it
  // is ignored.
  QtDeviceIdentity device([] {
    return std::vector<std::string>{"00:00:00:00:00:00", "", "a4:5e:60:c2:1f:0b",
                                    "02:42:AC:11:00:02"};
  });
  EXPECT_EQ(device.MacAddress(), "A45E60C21F0B");
  QtDeviceIdentity none([] { return std::vector<std::string>{"", "00:00:00:00:00:00"}; });
  EXPECT_EQ(none.MacAddress(), "");

  // The machine's own list yields upper-case hex digits or nothing.
  const std::string own = QtDeviceIdentity().MacAddress();
  // An empty string passes too, since the search finds no wrong character in it; a machine without
  // a usable interface is no failure.
  EXPECT_EQ(own.find_first_not_of("0123456789ABCDEF"), std::string::npos) << own;
}

TEST_F(QtServicesTest, GallerySavesIntoTheAlbumFolderAndRefusesOtherNames) {
  QTemporaryDir pictures;
  ASSERT_TRUE(pictures.isValid());
  // The temporary folder takes the place of the user's pictures folder.
  QtGallery gallery(pictures.path().toStdString());

  std::optional<GalleryResult> result;
  auto save = [&](std::string album, std::string name) {
    // Without the reset the result of the previous save would end the wait at once.
    result.reset();
    bool returned = false;
    gallery.SaveImage(std::move(album), std::move(name), std::string("\x89PNG\r\n\x1a\n", 8),
                      [&](GalleryResult r) {
                        // The result must come after SaveImage has returned, for refused names as
                        // well, so callers can finish their own setup first.
                        EXPECT_TRUE(returned) << "reported inside the call";
                        result = std::move(r);
                      });
    returned = true;
    EXPECT_TRUE(WaitUntil([&] { return result.has_value(); }));
    return result.value_or(GalleryResult{});
  };

  GalleryResult ok = save("AR3D", "DownLoadShare_3D.png");
  ASSERT_TRUE(ok.ok) << ok.error;
  const QString expected = QDir(pictures.path()).filePath("AR3D/DownLoadShare_3D.png");
  EXPECT_EQ(QString::fromStdString(ok.path), expected);
  QFile file(expected);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The bytes include a carriage return and line feeds, so a file written in text mode with
  // line-end conversion would differ.
  EXPECT_EQ(file.readAll(), QByteArray("\x89PNG\r\n\x1a\n", 8));

  // An album has to be a single folder name. Parent references, absolute paths and both kinds of
  // slash are refused, the backslash also on systems where it is an ordinary character.
  for (const char* album : {"", ".", "..", "../outside", "a/b", "/tmp", "..\\x", "a\\b"}) {
    EXPECT_FALSE(save(album, "x.png").ok) << album;
  }
  for (const char* name : {"", "..", "../x.png", "sub/x.png"}) {
    EXPECT_FALSE(save("AR3D", name).ok) << name;
  }
  // Nothing appeared beside the album or above the pictures folder.
  EXPECT_EQ(QDir(pictures.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{"AR3D"});
  // The refused saves into a valid album must have left no file there either.
  EXPECT_EQ(QDir(pictures.path() + "/AR3D").entryList(QDir::Files),
            QStringList{"DownLoadShare_3D.png"});

  // A file is copied under its own name.
  result.reset();
  // The target name is taken from the source path, so just the album is given.
  gallery.SaveImageFile("Copies", expected.toStdString(), [&](GalleryResult r) { result = r; });
  ASSERT_TRUE(WaitUntil([&] { return result.has_value(); }));
  ASSERT_TRUE(result->ok) << result->error;
  EXPECT_TRUE(QFile::exists(pictures.path() + "/Copies/DownLoadShare_3D.png"));

  // An ended subscription hears nothing.
  bool heard = false;
  // Ended straight after the call. The test asks for silence and does not say whether the file is
  // still written.
  gallery.SaveImage("AR3D", "late.png", "x", [&](GalleryResult) { heard = true; }).Unsubscribe();
  Spin(20);
  EXPECT_FALSE(heard);
}

// The same round trip for the real preferences and the double.
template <class T>
class PreferencesContract : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApp();
    ASSERT_TRUE(dir_.isValid());
    // The two kinds are built differently: the real one gets a file in the temporary folder, which
    // keeps the user's settings out of the test, and the double takes no path. The branch not
    // chosen is discarded at compile time, so it need not fit the type.
    if constexpr (std::is_same_v<T, QtPreferences>) {
      prefs_ = std::make_unique<QtPreferences>(IniPath());
    } else {
      prefs_ = std::make_unique<T>();
    }
  }
  std::string IniPath() const { return dir_.filePath("prefs.ini").toStdString(); }

  // Declared before prefs_ and so destroyed after it: the folder still exists when the preferences
  // are torn down.
  QTemporaryDir dir_;
  std::unique_ptr<Preferences> prefs_;
};
using PreferenceKinds = ::testing::Types<QtPreferences, FakePreferences>;
TYPED_TEST_SUITE(PreferencesContract, PreferenceKinds);

TYPED_TEST(PreferencesContract, RoundTripContainsRemoveAndFallbacks) {
  // The base class depends on the type parameter, so its member is reached through this. Working
  // on the interface holds both kinds to the same rules.
  Preferences& p = *this->prefs_;
  EXPECT_FALSE(p.Contains("AccountKey"));
  EXPECT_EQ(p.GetString("AccountKey", "none"), "none");
  EXPECT_EQ(p.GetInt("isFirstLaunch", 7), 7);
  EXPECT_TRUE(p.GetBool("AgreementKey", true));

  p.SetString("AccountKey", "13800138000 张三");
  // Quotes, commas, equals signs and ampersands can have a meaning in a settings file and must
  // come back unchanged.
  p.SetString("SearchHistoryKey", "[\"肝\",\"a=b&c\"]");
  // One step beyond -2^53, a number a double cannot hold: a detour through floating point would
  // read back as -9007199254740992.
  p.SetInt("policyVersion", -9007199254740993LL);
  p.SetBool("AgreementKey", false);
  p.SetString("policyUrl", "");
  p.Flush();

  EXPECT_EQ(p.GetString("AccountKey", ""), "13800138000 张三");
  EXPECT_EQ(p.GetString("SearchHistoryKey", ""), "[\"肝\",\"a=b&c\"]");
  EXPECT_EQ(p.GetInt("policyVersion", 0), -9007199254740993LL);
  EXPECT_FALSE(p.GetBool("AgreementKey", true));
  // An empty string is a stored value, so the key exists and the fallback is not used.
  EXPECT_TRUE(p.Contains("policyUrl"));
  EXPECT_EQ(p.GetString("policyUrl", "fallback"), "");
  // A text that is no number or flag reads as the fallback.
  EXPECT_EQ(p.GetInt("AccountKey", 5), 5);
  EXPECT_TRUE(p.GetBool("AccountKey", true));

  p.Remove("AccountKey");
  EXPECT_FALSE(p.Contains("AccountKey"));
  EXPECT_EQ(p.GetString("AccountKey", "gone"), "gone");
  // Removing a key that was never set must pass quietly.
  p.Remove("NeverSet");
}

TEST(QtPreferencesFile, ValuesSurviveANewInstance) {
  EnsureApp();
  QTemporaryDir dir;
  const std::string ini = dir.filePath("prefs.ini").toStdString();
  {
    // The block ends the first instance, so the second has to take its values from the file and
    // not from the memory of the first.
    QtPreferences p(ini);
    p.SetString("AccountKey", "李四");
    p.SetInt("isFirstLaunch", 1);
    p.SetBool("AgreementKey", true);
    p.Flush();
  }
  QtPreferences again(ini);
  EXPECT_EQ(again.GetString("AccountKey", ""), "李四");
  EXPECT_EQ(again.GetInt("isFirstLaunch", 0), 1);
  EXPECT_TRUE(again.GetBool("AgreementKey", false));
}

TEST_F(QtServicesTest, ClipboardRoundTrip) {
  QtClipboard clipboard;
  // The text holds a line break and non-ASCII characters, both of which must survive the round
  // trip.
  clipboard.SetText("[c2hhcmU=]\n复制本消息");
  EXPECT_EQ(clipboard.GetText(), "[c2hhcmU=]\n复制本消息");
}

TEST_F(QtServicesTest, BackKeyCountsEscapeAndBackOncePerPressAtTheWindow) {
  QtBackKey backKey;
  QWindow window;
  QObject notAWindow;
  // sendEvent delivers before it returns, so the count can be checked without running the event
  // loop.
  auto send = [](QObject* to, QEvent::Type type, int key, bool repeat = false) {
    QKeyEvent event(type, key, Qt::NoModifier, QString(), repeat);
    return QCoreApplication::sendEvent(to, &event);
  };

  // Nobody listens: the key passes through untouched.
  send(&window, QEvent::KeyPress, Qt::Key_Escape);

  int presses = 0;
  auto sub = backKey.OnBackPressed([&] { ++presses; });
  send(&window, QEvent::KeyPress, Qt::Key_Escape);
  send(&window, QEvent::KeyRelease, Qt::Key_Escape);
  send(&window, QEvent::KeyPress, Qt::Key_Escape, /*repeat=*/true);
  send(&window, QEvent::KeyPress, Qt::Key_Back);
  send(&window, QEvent::KeyPress, Qt::Key_A);
  // Forwarded to an item after the window: already counted.
  send(&notAWindow, QEvent::KeyPress, Qt::Key_Escape);
  // The two are the first Escape press and the Back press. The release, the repeat, the A key and
  // the press sent to a plain object add nothing.
  EXPECT_EQ(presses, 2);

  sub.Unsubscribe();
  send(&window, QEvent::KeyPress, Qt::Key_Escape);
  EXPECT_EQ(presses, 2);
}

TEST_F(QtServicesTest, AppStateFollowsTheApplicationState) {
  QtAppState state;
  std::vector<bool> changes;
  auto sub = state.OnFocusChanged([&](bool focused) { changes.push_back(focused); });
  // A window of ours becoming active makes the application active.
  QWindow window;
  window.resize(50, 50);
  window.show();
  window.requestActivate();
  // Activation goes through the window system and takes time. The single change expected next also
  // means the application was not active when the test began.
  ASSERT_TRUE(WaitUntil([&] { return state.IsFocused(); }, 5000));
  EXPECT_EQ(changes, std::vector<bool>{true});

  // The offscreen platform never deactivates by itself: the system's signal stands in.
  emit qApp->applicationStateChanged(Qt::ApplicationInactive);
  emit qApp->applicationStateChanged(Qt::ApplicationSuspended);  // no second loss
  EXPECT_FALSE(state.IsFocused());
  emit qApp->applicationStateChanged(Qt::ApplicationActive);
  EXPECT_TRUE(state.IsFocused());
  // Inactive followed by suspended is one loss of focus, so four state changes lead to three
  // reports.
  EXPECT_EQ(changes, (std::vector<bool>{true, false, true}));
}

TEST_F(QtServicesTest, ScreenHasASizeAndNoInsetsOnTheDesktop) {
  QtScreen screen;
  const ScreenMetrics m = screen.Metrics();
  EXPECT_GT(m.width, 0);
  EXPECT_GT(m.height, 0);
  EXPECT_GT(m.dpi, 0.0);
  EXPECT_GT(m.devicePixelRatio, 0.0);
  EXPECT_EQ(m.safeArea, SafeArea{});
}

TEST_F(QtServicesTest, AppFilesAreCreatedUnderTheStandardLocations) {
  // Moves the standard locations to test folders, away from the user's data. The switch holds for
  // the whole process and is therefore turned off at the end.
  QStandardPaths::setTestModeEnabled(true);
  // Qt builds the application's data path from these two names, so they are set before the service
  // is created.
  QCoreApplication::setOrganizationName("OrvantaTest");
  QCoreApplication::setApplicationName("platform_qt_test");
  QtAppFiles files;
  const std::string data = files.DataDirectory();
  const std::string cache = files.CacheDirectory();
  EXPECT_EQ(QString::fromStdString(data),
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
  EXPECT_TRUE(QDir(QString::fromStdString(data)).exists());
  EXPECT_TRUE(QDir(QString::fromStdString(cache)).exists());
  // Separate folders, so that emptying the cache cannot take the data with it.
  EXPECT_NE(data, cache);
  QStandardPaths::setTestModeEnabled(false);
}

TEST_F(QtServicesTest, QtPlatformHandsOutEveryService) {
  QtPlatform platform(QtPlatform::Settings{});
  const Platform& p = platform.Get();
  EXPECT_TRUE(p.IsComplete());
  // The handed-out pointers lead to members of the QtPlatform object, so it has to outlive whoever
  // uses them.
  EXPECT_EQ(p.scheduler, &platform.scheduler);
  EXPECT_EQ(p.http, &platform.http);
  EXPECT_EQ(p.backKey, &platform.backKey);
}

}  // namespace
}  // namespace Orvanta::Platform
