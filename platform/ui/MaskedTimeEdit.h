#pragma once
// Time field with the mask "!99:99;1; ": hours and minutes, the colon kept in
// the text, blanks for missing digits. A click in the field puts the caret at
// its start.

#include <QLineEdit>

namespace tlm::ui {

class MaskedTimeEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit MaskedTimeEdit(QWidget *parent = nullptr);

    // Nothing typed: only the colon remains.
    bool isBlank() const;
    // The text as typed, blanks included ("10:75", "1 :30", "  :  ").
    QString timeText() const { return displayText(); }
    // Shows "hh:mm"; an empty text clears the field.
    void setTimeText(const QString &hhmm);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

} // namespace tlm::ui
