#pragma once

// Helpers for the window tests: modal dialogs driven from a timer.

#include "TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

namespace testsupport {

// Shows `dialog` modally with exec() and runs `action` once it is on screen.
// The action must end the dialog (accept, reject, a button click...); if it
// does not, the dialog is rejected so the test never hangs. Returns exec()'s
// result.
inline int runModal(QDialog *dialog, const std::function<void(QDialog *)> &action)
{
    bool ran = false;
    QTimer::singleShot(0, dialog, [&] {
        ran = true;
        action(dialog);
        if (dialog->isVisible())
            QTimer::singleShot(0, dialog, [dialog] {
                if (dialog->isVisible())
                    dialog->reject();
            });
    });
    const int result = dialog->exec();
    Q_UNUSED(ran);
    return result;
}

// Answers the next modal window that opens (a message box or a file dialog)
// by running `action` on it; used when a dialog's own code opens one.
inline void onNextModal(const std::function<void(QWidget *)> &action, int attempts = 200)
{
    QTimer::singleShot(10, [action, attempts] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            action(w);
        } else if (attempts > 0) {
            onNextModal(action, attempts - 1);
        }
    });
}

} // namespace testsupport
