/*
 * Holds the table of the 49 built-in methods. Each entry gives the name shown in the trace, one
 * letter per parameter ('T' for text, 'I' for integer), and whether the traced arguments are
 * separated by ", ". Method numbers index the table from 1, so its order must match TMethodNo and
 * the order in which TNamedObjects registers the methods.
 */
#include "tools/launcher/UZVLAConsts.h"

#include <array>

namespace tlm::launcher {

namespace {
// Row k describes method number k + 1. An empty params string, as for GetWinDir, means the method
// takes no parameter, and CreateLink's nine letters mean nine parameters.
const std::array<TMethodDef, MethodCount> kMethods = {{
    {"Concat", "TT", false},
    {"SubStr", "TII", false},
    {"Upper", "T", false},
    {"Pos", "TT", false},
    {"Length", "T", false},
    {"Trim", "T", false},
    {"Left", "TI", false},
    {"Right", "TI", false},
    {"Replicate", "TI", false},
    {"ExtractFilePath", "T", false},
    {"GetVersion", "T", false},
    {"GetWinDir", "", false},
    {"GetSysDir", "", false},
    {"GetTempPath", "", false},
    {"ParamStr", "IT", false},
    {"CopyFile", "TTI", false},
    {"RenameFile", "TT", false},
    {"DeleteFile", "T", false},
    {"FileExists", "T", false},
    {"FileAge", "T", false},
    {"DirExists", "T", false},
    {"CreateDir", "T", false},
    {"RemoveDir", "T", false},
    {"DelTree", "TTTT", true},
    {"MoveFile", "TT", false},
    {"Execute", "TT", true},
    {"MessageDlg", "TTT", false},
    {"ShowSplash", "T", false},
    {"HideSplash", "", false},
    {"GetINIString", "TTTT", false},
    {"SetINIString", "TTTT", false},
    {"GetRegString", "TTT", false},
    {"GetRegInteger", "TTT", false},
    {"SetRegString", "TTTT", false},
    {"SetRegInteger", "TTTI", false},
    {"CreateRegKey", "TTT", false},
    {"DeleteRegKey", "TTT", false},
    {"NetGetConnection", "T", false},
    {"NetAddConnection", "TTT", true},
    {"NetCancelConnection", "TTT", true},
    {"IntToStr", "I", false},
    {"StrToInt", "T", false},
    {"Sub", "II", true},
    {"Add", "II", true},
    {"CreateLink", "TTTTTTIII", false},
    {"Chr", "I", false},
    {"CompareVersion", "TT", false},
    {"ExtractFileDrive", "T", false},
    {"GetDriveType", "T", false},
}};
} // namespace

// std::array::at checks the bound, so a number outside 1..49 throws std::out_of_range rather than
// EZVLAError; for 0, the index -1 converts to a huge size and is out of range too.
const TMethodDef &MethodDef(int methodNo)
{
    return kMethods.at(methodNo - 1);
}

// The names are plain ASCII literals, so the Latin-1 conversion keeps them exactly as written.
QString MethodName(int methodNo)
{
    return QString::fromLatin1(MethodDef(methodNo).name);
}

} // namespace tlm::launcher
