// The launcher's window TFMain and the script interpreter it drives.
#pragma once

#include "tools/launcher/TTraceSpool.h"
#include "tools/launcher/UZVLAClasses.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <memory>

namespace tlm::launcher {

// What the interpreter asks of the window around it.
class TInterpreterHost
{
public:
    virtual ~TInterpreterHost() = default;
    // Shows the splash strip; false when it could not be shown.
    virtual bool ShowSplash(const QString &text) = 0;
    virtual void HideSplash() = 0;
    // A modal message box; type is one of "MTWARNING", ... and buttons of "MBYES", ...
    // Answers the pressed button as "MROK", "MRYES", ... or "MRNONE".
    virtual QString MessageDlg(const QString &text, const QString &type, const QStringList &buttons) = 0;
    // A plain message box for an error report.
    virtual void ShowError(const QString &text) = 0;
    // Handles pending window messages.
    virtual void ProcessMessages() = 0;
};

// A host without a window: splash calls succeed, boxes answer their first button.
class TNullHost : public TInterpreterHost
{
public:
    bool ShowSplash(const QString &) override { return true; }
    void HideSplash() override {}
    QString MessageDlg(const QString &, const QString &, const QStringList &buttons) override;
    void ShowError(const QString &) override {}
    void ProcessMessages() override {}
};

struct TInterpreterOptions
{
    bool AllowExec = true;                      // false: Execute never starts a program, whatever $EXEC says
    bool ConfineToRoot = false;                 // true: files and links only inside the machine's root folder
    qint64 MaxSteps = 0;                        // lines run before the run is stopped; 0 for no limit
    int RetryPauseMs = 500;                     // pause between two attempts of CopyFile
    int MaxCopyTries = 0;                       // most attempts of one CopyFile; 0 for as many as asked
    qsizetype MaxTextLength = 16 * 1024 * 1024; // longest text a script may build
};

class TInterpreter
{
public:
    // params: parameter 0 is the launcher itself, 1 the script, then the script's own.
    explicit TInterpreter(QStringList params, TInterpreterHost *host = nullptr, TInterpreterOptions options = {});
    ~TInterpreter();

    // Adds a line to the trace. The lines wait in a compressed temporary file,
    // not in memory, so that a script looping for hours runs in flat memory.
    void Trace(const QString &text, bool error = false);
    // The lines traced so far, as the trace file would hold them.
    QStringList TraceTexts() const;

    // Steps 3 to 6: read, clean, declarations and labels, run, each traced; a
    // failure is reported. Returns true when the run went to its end.
    bool RunScriptFile(const QString &fileName);
    // The same from lines already read (step 4 on).
    bool RunScriptLines(const QStringList &lines);

    // The steps one by one (they throw EZVLAError).
    bool ReadScript(const QString &fileName);
    void Clean();
    void TakeDeclarations();
    void TakeLabels();
    void Run();

    // Trace "AppError - " + text and a plain message box.
    void ErrorReport(const QString &text);
    // The trace into "C:\ZVLaunch.log", one entry a line, replacing an earlier
    // file only once the whole trace is written.
    bool WriteTraceFile() const;
    static QString TraceFileName() { return QStringLiteral("C:\\ZVLaunch.log"); }

    QStringList Script;
    TNamedObjects Objects;
    TFIFOStack Stack;
    QStringList Params;
    bool FlagTrace = false;
    bool FlagCopy = true;
    bool FlagExec = true;
    int IfDepth = 0;

private:
    [[noreturn]] void Fail(const char *format) const;
    QString FirstToken(const QString &line) const;
    int MatchingEnd(const QString &open, const QString &close, const char *notFound) const;
    int JumpTarget(const QString &labelName) const;
    TValue Expression(const QString &line, int &pos);
    TValue Operand(const QString &line, int &pos);
    bool Condition(const QString &line, int &pos);
    TValue CallMethod(int methodNo, const QString &line, int &pos);
    TValue DoMethod(int methodNo, const QList<TValue> &args, QString &tracedArgs);
    int32_t CheckedSum(int64_t value) const;
    QString FilePath(const QString &path) const;    // native path of a script path
    QString ProfilePath(const QString &file) const; // same, a bare name in the Windows folder

    // Methods needing more than a line.
    QString MCopyFile(const QString &from, const QString &to, int32_t tries);
    QString MDelTree(const QString &folder, const QString &ext, const QString &recurse, const QString &removeDirs);
    QString MExecute(const QString &commandLine, const QString &wait);
    QString MMessageDlg(const QString &text, const QString &type, const QString &buttons);
    QString MGetINIString(const QString &file, const QString &section, const QString &key, const QString &def);
    QString MSetINIString(const QString &file, const QString &section, const QString &key, const QString &value);
    QString MRegistry(int methodNo, const QList<TValue> &args);
    QString MCreateLink(const QList<TValue> &args);
    QString MGetDriveType(const QString &text, QString &root);
    QString MNet(int methodNo, const QList<TValue> &args);
    void ClearFolder(const QString &native, const QString &ext, bool recurse, bool removeDirs);

    TInterpreterHost *m_host;
    std::unique_ptr<TNullHost> m_nullHost;
    TInterpreterOptions m_options;
    std::unique_ptr<TTraceSpool> m_traceSpool;
    QString m_line; // the line being run, as cleaned
    int m_index = 0;
    int m_depth = 0; // nesting of expressions inside method parameters
    qint64 m_steps = 0;
};

// The window: invisible until the splash strip or the about panel is shown.
class TFMain : public QWidget, public TInterpreterHost
{
    Q_OBJECT
public:
    // params: as TInterpreter; empty takes the program's own command line.
    explicit TFMain(QStringList params = {}, TInterpreterOptions options = {}, QWidget *parent = nullptr);
    ~TFMain() override;

    TInterpreter &Interpreter() { return *m_interpreter; }

    // The window is activated: shows the about panel without a script, otherwise
    // runs it and closes. Emits Finished when the program should end.
    void FormActivate();
    void ShowAbout();

    bool ShowSplash(const QString &text) override;
    void HideSplash() override;
    QString MessageDlg(const QString &text, const QString &type, const QStringList &buttons) override;
    void ShowError(const QString &text) override;
    void ProcessMessages() override;

    QFrame *PASplash;
    QLabel *LASplash; // the splash text, centred on PASplash
    QFrame *PAAbout;
    QLabel *IMLogo;
    QLabel *LAProduit;
    QLabel *LAVersion;
    QPushButton *BBOk;
    QFrame *PACredits;

signals:
    void Finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<TInterpreter> m_interpreter;
};

} // namespace tlm::launcher
