// The expert access that protects a restore: a challenge to read to a
// technician, and the password the technician gives back.
#pragma once

#include <QDialog>
#include <QTime>

class QLabel;
class QLineEdit;
class QPushButton;

namespace svg {

class TFormModeExpert : public QDialog
{
    Q_OBJECT
public:
    // The challenge is made from the time given; the technician's generator,
    // when installed here, is started with it and waited for.
    explicit TFormModeExpert(const QTime &time, QWidget *parent = nullptr);
    QString Challenge() const { return m_challenge; }

    QLabel *lblMessage;
    QLabel *lblCode;
    QLineEdit *edtMotDePasse;
    QPushButton *bbtOk;
    QPushButton *bbtAnnuler;

public slots:
    void Valider();

private:
    QString m_challenge;
};

} // namespace svg
