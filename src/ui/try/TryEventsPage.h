#pragma once

#include "core/simlink/Events.h"

#include <QPlainTextEdit>

// The Try window's last page: the simulator's lines as it says them
// (settings, objects, SETs from managers, notifications, warnings, refused
// control lines) and the answers of the window's own SETs; the newest
// kLongestLog lines.
class TryEventsPage : public QPlainTextEdit
{
    Q_OBJECT
public:
    static constexpr int kLongestLog = 2000;

    explicit TryEventsPage(QWidget *parent);

    // A line of the simulator: its human text.
    void addLine(const simlink::Line &line);
    void addText(const QString &text) { appendPlainText(text); }
};
