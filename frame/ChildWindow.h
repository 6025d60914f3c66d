#pragma once
// The MDI child windows of the main program. Every child window derives from
// TChildWindow: the frame tells them apart by kind, establishment tag (UAAID,
// 0 for windows that belong to no establishment) and, for person windows, the
// person id; it passes the Edition commands to the active one.
//
// A child window reaches the frame only through the host and the working
// context it is attached to when the frame takes it in (attach()); a window
// that is not attached (a test building it alone) simply tells nobody.

#include <QMdiSubWindow>
#include <QPointer>
#include <QVariant>

namespace tlm::frame {

class TFrameHost;
class TWorkContext;

enum class ChildKind {
    Other,
    Etablissement, // establishments list (one for the program)
    PersMed,       // health staff list (one for the program)
    PupilList,     // pupils list (one per establishment)
    StaffList,     // staff list (one per establishment)
    Visit,         // visit window
    Medical,       // medical information of a pupil
    History,       // visit history of a person
    Synthesis,     // day synthesis (one per establishment)
    PreviousYears, // visits of previous school years of a person
    ActAE,
    ActRE,
    ActMPDA,
    ActReunion,
    ActFormation,
    ActDivers,
    ActProjet, // activities
};

// The six activity windows (not the project nomenclature).
bool isActivityKind(ChildKind kind);

class TChildWindow : public QMdiSubWindow
{
    Q_OBJECT
public:
    explicit TChildWindow(ChildKind kind, QWidget *parent = nullptr);

    ChildKind kind() const { return m_kind; }
    // UAAID of the establishment the window belongs to (0: none).
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    // The person the window shows (person windows).
    int personId() const { return m_personId; }
    void setPersonId(int id) { m_personId = id; }

    // The frame that holds the window and its working context (null until
    // the frame takes the window in).
    void attach(TFrameHost *host, TWorkContext *context);
    TFrameHost *host() const;
    TWorkContext *context() const;
    // Whether the window is the frame's active child.
    bool isActiveChild() const;

    // A visit window open to change its visit (not read-only).
    virtual bool isUpdateMode() const { return false; }

    // Edition commands: whether this window (on its current page) takes them,
    // and the operations themselves.
    enum class EditCommand {
        Ajouter,
        Modifier,
        Supprimer,
        Imprimer
    };
    virtual bool handles(EditCommand) const { return false; }
    virtual void Ajouter() {}
    virtual void Modifier() {}
    virtual void Supprimer() {}
    virtual void Imprimer() {}

    // Lists: the number of rows and a value of the current row (the count
    // columns ACCIDENT, HISTO, ANNPREC of the person lists).
    virtual int rowCount() const { return 0; }
    virtual bool hasCurrentRow() const { return rowCount() > 0; }
    virtual QVariant currentValue(const QString &) const { return {}; }

    // Refreshing and positioning asked by the frame.
    virtual void refreshData() {}
    virtual void locatePerson(int) {}
    // Shows the accidents of the current person (person lists).
    virtual void showAccidents() {}

    // Help topic of the window (0: the main topic).
    virtual int helpTopic() const { return 0; }

protected:
    // The window becomes the active child (or the frame is activated again
    // with it active): it tells the frame its person and toolbar state.
    virtual void activated() {}
    bool event(QEvent *e) override;
    // Helpers for the common calls to the frame; nothing when not attached.
    void tellToolbarState(int state) const;
    void askHelp(int topic) const;

private:
    ChildKind m_kind;
    int m_tag = 0;
    int m_personId = 0;
    TFrameHost *m_host = nullptr;
    QPointer<TWorkContext> m_context;
};

} // namespace tlm::frame
