#pragma once
// Date field of the print windows: day, month and two-digit year with the
// separators kept in the text ("dd/mm/yy", blanks where nothing is typed);
// a click puts the caret at the start of the field.

#include <QDate>
#include <QLineEdit>

namespace tlm::reports {

class TPrintDateEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit TPrintDateEdit(QWidget *parent = nullptr);
  void setDate(const QDate &date);  // a null date blanks the field
  // The date typed, read in the two-digit-year window; null when blank;
  // throws ETelmora when the text is not a date.
  QDate date() const;
  bool isBlank() const;
  // The text as typed, separators included ("01/01/50").
  QString dateText() const { return displayText(); }

protected:
  void mousePressEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;
};

}  // namespace tlm::reports
