// Constants of the ZVLauncher script language: the built-in method names.
#pragma once

#include <QString>

namespace tlm::launcher {

// Number of built-in methods, numbered 1..MethodCount in this order.
inline constexpr int MethodCount = 49;

// Method numbers, as registered by TNamedObjects.
enum TMethodNo : int {
    mConcat = 1,
    mSubStr,
    mUpper,
    mPos,
    mLength,
    mTrim,
    mLeft,
    mRight,
    mReplicate,
    mExtractFilePath,
    mGetVersion,
    mGetWinDir,
    mGetSysDir,
    mGetTempPath,
    mParamStr,
    mCopyFile,
    mRenameFile,
    mDeleteFile,
    mFileExists,
    mFileAge,
    mDirExists,
    mCreateDir,
    mRemoveDir,
    mDelTree,
    mMoveFile,
    mExecute,
    mMessageDlg,
    mShowSplash,
    mHideSplash,
    mGetINIString,
    mSetINIString,
    mGetRegString,
    mGetRegInteger,
    mSetRegString,
    mSetRegInteger,
    mCreateRegKey,
    mDeleteRegKey,
    mNetGetConnection,
    mNetAddConnection,
    mNetCancelConnection,
    mIntToStr,
    mStrToInt,
    mSub,
    mAdd,
    mCreateLink,
    mChr,
    mCompareVersion,
    mExtractFileDrive,
    mGetDriveType
};

// Parameter kinds of a method: 'T' text, 'I' integer, one letter per parameter.
struct TMethodDef
{
    const char *name;     // as shown in the trace
    const char *params;   // e.g. "TII"
    bool spacedSeparator; // arguments joined by ", " in the trace instead of ","
};

// The method table, index 0 is method number 1.
const TMethodDef &MethodDef(int methodNo);

// The method's name as written in the trace ("Concat", "SubStr", ...).
QString MethodName(int methodNo);

} // namespace tlm::launcher
