#pragma once

#include <QByteArray>
#include <QString>

// Writes `bytes` to `path` so that a crash, a full disk or a refused write
// leaves the previous file whole. Returns false and sets `error` (a text for
// the user naming the file and the reason) when the file could not be written.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);
