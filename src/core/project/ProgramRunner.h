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

// How a program run by runProgram ended.
struct ProgramResult
{
    ProgramOutcome outcome = ProgramOutcome::StartFailed;
    int exitCode = 0;     // Finished, not crashed: its exit status
    bool crashed = false; // Finished by a signal (exitCode is the signal number)
};

// startProgram that also reads how the program ended. A program still
// running when the bound passes is left running (and reaped when it ends,
// by a later call or by the system when the configurator exits).
ProgramResult runProgram(const QString &program, const QStringList &arguments,
                         int timeoutMs = kStartProgramTimeoutMs, const QString &workingFolder = QString());
