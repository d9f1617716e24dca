// Builds the user manual's PDF from its Markdown source:
//   orvanta-manual-pdf manual.md manual.pdf
// Pictures are laid out at a share of the page width; the text is set in the app's
// fonts. Runs on the offscreen platform at build time.
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>
#include <cstdio>

namespace {

// Screenshots are phone-shaped: two fit side by side on an A5 page.
constexpr double kPictureShare = 0.40;

// Gives each picture an explicit size, with the height following from the file's own proportions.
// A picture that cannot be read is reported and keeps its format, so one missing file does not
// stop the build.
void ScalePictures(QTextDocument& document, double textWidth, const QString& baseDir) {
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.charFormat().isImageFormat()) continue;
      QTextImageFormat format = fragment.charFormat().toImageFormat();
      const QSize size = QImageReader(baseDir + "/" + format.name()).size();
      if (!size.isValid()) {
        std::fprintf(stderr, "manual: missing picture %s\n", qPrintable(format.name()));
        continue;
      }
      const double width = textWidth * kPictureShare;
      format.setWidth(width);
      // The product is formed in floating point before the division, so no fraction is lost: at a
      // width of 200, a picture of 1080 by 2400 becomes about 444 high.
      format.setHeight(width * size.height() / size.width());
      QTextCursor cursor(&document);
      cursor.setPosition(fragment.position());
      cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
      // `format` is a copy, so the new size reaches the document only by selecting the fragment
      // and setting the format on it.
      cursor.setCharFormat(format);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before the argument count is tested, because Qt removes its own options, such as
  // -platform, from argc and argv.
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: orvanta-manual-pdf SOURCE.md OUTPUT.pdf\n");
    return 2;
  }
  const QString source = QString::fromLocal8Bit(argv[1]);
  const QString output = QString::fromLocal8Bit(argv[2]);
  QFile file(source);
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "manual: cannot read %s\n", argv[1]);
    return 1;
  }
  const QString baseDir = QFileInfo(source).absolutePath();

  QPdfWriter writer(output);
  writer.setTitle(QStringLiteral("Orvanta 用户手册"));
  writer.setCreator(QStringLiteral("orvanta-manual-pdf"));
  writer.setResolution(144);
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait,
                                   QMarginsF(14, 14, 14, 16), QPageLayout::Millimeter));

  QTextDocument document;
  // The closing slash matters: without it, relative names would resolve against the parent
  // directory.
  document.setBaseUrl(QUrl::fromLocalFile(baseDir + "/"));
  QFont font(QStringList{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Liberation Sans")});
  font.setPointSizeF(10.5);
  document.setDefaultFont(font);
  document.setDefaultStyleSheet(QStringLiteral("h1, h2, h3 { color: #04856F; }"));
  document.setMarkdown(QString::fromUtf8(file.readAll()));
  // The printable area in dots: A5 is 148 mm wide, less 28 mm of margins leaves 120 mm, which is
  // about 680 dots at 144 per inch. A picture then gets about 272.
  const QRectF page = writer.pageLayout().paintRectPixels(writer.resolution());
  document.setPageSize(page.size());
  // Has to follow setMarkdown(), since it walks the blocks that call creates.
  ScalePictures(document, page.width(), baseDir);
  document.print(&writer);
  // print() returns no result, so the output file itself is checked; a missing or empty one ends
  // with exit code 1.
  if (!QFileInfo(output).exists() || QFileInfo(output).size() == 0) {
    std::fprintf(stderr, "manual: no PDF written\n");
    return 1;
  }
  return 0;
}
