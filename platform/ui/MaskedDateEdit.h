#pragma once
// Date field with the mask "!99/99/99;1; ": day, month and two-digit year,
// the separators kept in the text, blanks for missing digits. Two-digit years
// are read with the suite's 70-year window (platform/ui/TwoDigitYear.h).
// A click in the field puts the caret at its start.

#include <QDate>
#include <QLineEdit>

namespace tlm::ui {

class MaskedDateEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit MaskedDateEdit(QWidget *parent = nullptr);

    // Nothing typed: only the separators remain.
    bool isBlank() const;
    // The date typed; invalid when blank or not a valid date (see isValidDate).
    QDate date() const;
    // Not blank and a real date ("31/02/24" is not).
    bool isValidDate() const;
    // Shows the date "dd/mm/yy"; an invalid date clears the field. While the
    // text is left as shown (not edited), date() gives back this date even when its year
    // lies outside the two-digit window (a birth date of 1950 read in 2026).
    void setDate(const QDate &date);
    void clear();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QDate m_shownDate;
    QString m_shownText;
};

} // namespace tlm::ui
