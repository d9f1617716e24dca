#pragma once
// The end-to-end tests' secrets scan: none of the given secrets in any file below a
// directory (the app's data, configuration and cache directories and the keyring's
// file all live in the test's home) nor in any captured log line.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

namespace Orvanta::App::Testing {

// Returns how many files were read.
inline int ExpectNoSecretInFiles(const QString& root, const QList<QByteArray>& secrets) {
  int files = 0;
  QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray content = file.readAll();
    ++files;
    for (const QByteArray& secret : secrets)
      EXPECT_FALSE(content.contains(secret)) << path.toStdString() << " holds a secret";
  }
  return files;
}

inline void ExpectNoSecretInLog(const QStringList& log, const QList<QByteArray>& secrets) {
  for (const QString& line : log) {
    for (const QByteArray& secret : secrets)
      EXPECT_FALSE(line.contains(QString::fromLatin1(secret))) << line.toStdString();
    EXPECT_FALSE(line.contains("Bearer")) << line.toStdString();
  }
}

}  // namespace Orvanta::App::Testing
