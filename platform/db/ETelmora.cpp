/*
 * Builds the exception and copies its cause's details by rethrowing the stored exception and
 * catching it by type. A database error gives its codes and text. Another ETelmora passes on its
 * cause or, lacking one, its message. Any other std::exception gives its what() text. causeText
 * formats these details for the log.
 */
#include "platform/db/ETelmora.h"

#include "platform/db/FbError.h"

namespace tlm {

ETelmora::ETelmora(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}

ETelmora::ETelmora(const QString &message, std::exception_ptr cause) : ETelmora(message)
{
    // A null pointer leaves the exception without a cause.
    if (!cause)
        return;
    try {
        std::rethrow_exception(cause);
    } catch (const db::FbError &e) {
        m_hasCause = true;
        m_sqlCode = e.sqlCode();
        m_gdsCode = e.gdsCode();
        m_serverText = e.text();
        m_lockConflict = e.isLockConflict();
    } catch (const ETelmora &e) {
        m_hasCause = e.m_hasCause;
        m_sqlCode = e.m_sqlCode;
        m_gdsCode = e.m_gdsCode;
        m_lockConflict = e.m_lockConflict;
        // When the inner ETelmora had no cause of its own, its message becomes the server text, so
        // a chain keeps the innermost explanation.
        m_serverText = e.m_hasCause ? e.m_serverText : e.m_message;
        m_hasCause = m_hasCause || !e.m_message.isEmpty();
    } catch (const std::exception &e) {
        m_hasCause = true;
        m_serverText = QString::fromUtf8(e.what());
    } catch (...) {
    }
}

QString ETelmora::causeText() const
{
    if (!m_hasCause)
        return QString();
    QString out;
    // The code prefix appears only when either code is non-zero; a cause from a plain
    // std::exception gives its text alone.
    if (m_sqlCode != 0 || m_gdsCode != 0)
        out = QStringLiteral("SQLCODE %1, GDS %2: ").arg(m_sqlCode).arg(m_gdsCode);
    // Line breaks in the server text become spaces so the cause fits on one log line.
    return out + QString(m_serverText).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
}

} // namespace tlm
