#pragma once
// The statements of a SQL script written for isql: statements end with the
// current terminator (";" until a "SET TERM x ;" changes it), comments and
// blanks between statements are dropped, the text of each statement is kept
// as written (comments inside it included). Terminators inside quoted
// strings ('...', "...") and comments do not end a statement.

#include <QString>
#include <QStringList>

namespace tlm::upgrader {

QStringList SplitSqlScript(const QString &script);

// The text of a resource compiled into the program (":/sql/history.sql").
QString ResourceText(const QString &path);

} // namespace tlm::upgrader
