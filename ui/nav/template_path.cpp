/*
 * Maps the short paths used by views to resource locations, refusing those that could leave the
 * resource folder.
 */
#include "ui/nav/template_path.h"

#include <QFile>
#include <QStringList>

namespace Orvanta::UI {

bool IsPlainResourcePath(QStringView path) {
  if (path.isEmpty() || path.startsWith(u'/') || path.contains(u':') || path.contains(u'\\'))
    return false;
  // Splitting also exposes empty parts, so "Prefab//Login" and "Prefab/" are refused along with
  // "Prefab/../Login".
  for (const auto& part : path.split(u'/')) {
    if (part.isEmpty() || part == u"." || part == u"..") return false;
  }
  return true;
}

QUrl TemplateUrl(QStringView path) {
  if (!IsPlainResourcePath(path)) return QUrl();
  return QUrl(QStringLiteral("qrc:/Orvanta/") + path.toString() + QStringLiteral(".qml"));
}

QString ImageFile(QStringView path) {
  QString p = path.toString();
  // Dropping three characters turns "qrc:/a.png" into ":/a.png", the form QFile understands.
  if (p.startsWith(QStringLiteral("qrc:/"))) p = p.mid(3);
  if (p.startsWith(u':')) return QFile::exists(p) ? p : QString();
  if (!IsPlainResourcePath(p)) return QString();
  // The first match wins, so an .svg hides a .png of the same name.
  for (const char* ext : {".svg", ".png", ".jpg"}) {
    const QString file = QStringLiteral(":/Orvanta/") + p + QLatin1String(ext);
    if (QFile::exists(file)) return file;
  }
  return QString();
}

}  // namespace Orvanta::UI
