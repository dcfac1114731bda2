#pragma once

#include <QString>
#include <QStringList>

// Start_Program: runs `program` with `arguments` (never through a shell) and
// waits until it ends or `timeoutMs` pass; a program still running then is
// left running. `hidden` asks for no window (meaningful on desktops that
// honour it). The wait blocks the caller. Returns how the wait ended so that
// callers that care can report it.
enum class ProgramOutcome {
    Finished,    // the program ended within the bound
    TimedOut,    // still running when the bound passed
    StartFailed, // it could not be started
};

inline constexpr int kStartProgramTimeoutMs = 150000;

// `workingFolder`, when not empty, is the folder the program starts in.
ProgramOutcome startProgram(const QString &program, const QStringList &arguments, bool hidden,
                            int timeoutMs = kStartProgramTimeoutMs, const QString &workingFolder = QString());
