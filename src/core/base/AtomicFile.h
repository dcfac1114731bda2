#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <utility>

// Who chose an output path, which decides what may stand at it already.
enum class OutputPath {
    // A file of the project or program folder (project files, bank images,
    // Tessel.xml, Ethernet_Update.xml): a symbolic link there is refused, so
    // that a folder received from someone else cannot make a save overwrite
    // a file elsewhere.
    Owned,
    // A file the user named (save dialogs, tessel-cli OUT_FILE): a link the
    // user made is followed and the file it names is replaced.
    UserChosen,
};

// Writes `bytes` to `path` so that a crash, a full disk or a refused write
// leaves the previous file whole: the bytes go to a new file beside it, which
// is written without a buffer, synced, closed and only then renamed over the
// old one. Every failed write, sync, close or rename is reported, and the old
// file is left as it was. Only a regular file (or nothing) may stand at the
// path: a folder, device, FIFO or socket is refused. Returns false and sets
// `error` (a text naming the file and the system's reason) on failure.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr,
                         OutputPath kind = OutputPath::Owned);

// One file of a folder written as a unit.
using NamedBytes = std::pair<QString, QByteArray>;

// Replaces the folder `name` inside `parent` by one that holds `files` as one
// step: every file is written and synced into a new sibling folder, which is
// then exchanged with the old folder atomically. Whatever fails or is killed,
// `parent/name` holds either all old files or all new ones. Regular files of
// the old folder that are not among `files` are carried over. A link or any
// entry but a regular file in the folder (or the folder being a link) is
// refused. Leftovers of an interrupted earlier run are removed first.
bool replaceFolderAtomically(const QString &parent, const QString &name, const QList<NamedBytes> &files,
                             QString *error = nullptr);

namespace atomicfile {

// The system calls that can fail while a file is saved.
enum class Step { Open, Write, Sync, Close, Rename, Exchange };

// Test seam: called before each step with the step and the name of the
// entry it concerns; a non-zero result is taken as the errno of that step.
using FaultHook = std::function<int(Step, const QString &name)>;
void setFaultHook(FaultHook hook);

} // namespace atomicfile
