// Access window of the uninstaller: the full module opens with the password
// a technician derives from the challenge shown; the limited module removes
// only the applications marked for free local removal.
#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace uninst {

class TFormAcces : public QDialog
{
    Q_OBJECT
public:
    // challenge: the code shown (made from the clock by Ask).
    explicit TFormAcces(const QString &challenge, QWidget *parent = nullptr);

    QLabel *lblContact;
    QLabel *lblCode;
    QLabel *lblMdp;
    QLineEdit *edtMdp;
    QPushButton *bbtOk;
    QLabel *lblLimite;
    QPushButton *bbtLocal;

    const QString &Challenge() const { return m_challenge; }
    // OK: the entry must open the challenge, else "Mot de passe incorrect".
    void CheckPassword();

    // Shows the window for a challenge made now (the technician's generator
    // is started first when installed); true when full access was granted.
    static bool Ask(QWidget *parent = nullptr);
    // Called once the window is up (tests drive it).
    static std::function<void(TFormAcces *)> &ShownHook();

private:
    QString m_challenge;
};

} // namespace uninst
