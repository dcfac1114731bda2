#pragma once

#include "core/check/ProjectCheck.h"

#include <QByteArray>
#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTableWidgetItem;
class StringTable;

namespace online {
class SimulatorProcess;
}

// The Try window's first page: both data areas in hex, read with "get"
// every kPollInterval ms while the simulation runs; a byte typed in goes
// out as "set"; each byte's tooltip names the table rows that use it, as
// the Project Overview does. Below them, the notification of a read object
// sent on command.
class TryDataPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPollInterval = 250;
    static constexpr int kColumns = 16;

    TryDataPage(const StringTable &strings, online::SimulatorProcess &simulator, QWidget *parent);

    void Set_Lang();

    // A new run: no areas until the simulator says their sizes; the
    // tooltips will come from `report`.
    void reset(const projectcheck::Report &report);
    // The simulator is ready: areas of these sizes, read from now on.
    void begin(int inputSize, int outputSize);
    // Enables the areas and the notification row (a running simulation);
    // reading stops when it is off.
    void setRunning(bool running);

    QByteArray areaBytes(bool input) const { return input ? m_input : m_output; }
    QTableWidget *inputTable() const { return m_inputTable; }
    QTableWidget *outputTable() const { return m_outputTable; }
    QSpinBox *trapNumber() const { return m_trapNumber; }
    QPushButton *trapButton() const { return m_trapButton; }

    // Writes `bytes` at `offset` of an area through the simulator.
    void setBytes(bool input, int offset, const QByteArray &bytes);
    void sendTrap(int k);

signals:
    void areasRead();

private:
    void poll();
    void showArea(QTableWidget *table, QByteArray &shown, const QByteArray &bytes);
    void setUpTable(QTableWidget *table, int size);
    void setByteTooltips(QTableWidget *table, int size, projectcheck::Area area);
    void onItemChanged(QTableWidgetItem *item);
    void updateTexts();

    const StringTable &m_strings;
    online::SimulatorProcess &m_simulator;
    projectcheck::Report m_report;
    QTimer m_poll;
    bool m_running = false;
    int m_pendingGets = 0;
    bool m_filling = false;
    QByteArray m_input;
    QByteArray m_output;

    QLabel *m_inputLabel = nullptr;
    QLabel *m_outputLabel = nullptr;
    QTableWidget *m_inputTable = nullptr;
    QTableWidget *m_outputTable = nullptr;
    QLabel *m_trapLabel = nullptr;
    QSpinBox *m_trapNumber = nullptr;
    QPushButton *m_trapButton = nullptr;
};
