#pragma once

#include <QDialog>
#include <QPoint>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

// Look shared by every dialog: a header band 69 px high with the software
// code in large grey letters and a bold grey description line, a footer band
// 40 px high for the buttons (110 x 28), the configurator's background colour
// and font. Widgets are placed at absolute client positions.
//
// What every window does alike: Enter (or Return) on a focused push button
// presses it, as Space does; and a window shown again opens where it was
// when it was hidden, not where Qt would centre it anew.
class BaseDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 69;
    static constexpr int kFooterHeight = 40;
    static constexpr int kButtonWidth = 110;
    static constexpr int kButtonHeight = 28;

    explicit BaseDialog(QWidget *parent = nullptr);

    // Fixed-size client area (the user cannot resize the window).
    void setFixedClientSize(int width, int height);

    QLabel *codeLabel() const { return m_code; }
    QLabel *descriptionLabel() const { return m_description; }
    QWidget *footer() const { return m_footer; }

    // A 110 x 28 button at `left`, 6 px from the top of the footer.
    QPushButton *addFooterButton(const QString &objectName, int left);

    void setDescription(const QString &text);

    // Sets every text of the window again from the string table (after the
    // language changed). The main window calls it on each of its dialogs.
    virtual void Set_Lang() {}

    // The configurator's colours and font, shared with the main window.
    static QColor backgroundColor();
    static QColor captionGrey();
    static QFont defaultFont();
    static QFont codeFont();
    static void applyLook(QWidget *window);

    // Where the window's frame stood when it was last hidden; nothing before
    // its first hiding.
    std::optional<QPoint> keptPosition() const { return m_keptPosition; }

    void setVisible(bool visible) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *m_header;
    QFrame *m_headerLine;
    QLabel *m_code;
    QLabel *m_description;
    QWidget *m_footer;
    std::optional<QPoint> m_keptPosition;
};
