#pragma once
#include <exec/types.h>

namespace amiga {

// Source types of a datatype object.
enum : ULONG { DTST_RAM = 1, DTST_FILE = 2, DTST_CLIPBOARD = 3, DTST_HOTLINK = 4, DTST_MEMORY = 5 };

// Error numbers of datatypes.library.
enum : LONG {
  DTERROR_Dummy = 2000,
  DTERROR_UNKNOWN_DATATYPE = 2000,
  DTERROR_COULDNT_SAVE = 2001,
  DTERROR_COULDNT_OPEN = 2002,
  DTERROR_COULDNT_SEND_MESSAGE = 2003,
  DTERROR_INVALID_DATA = 2008,
};

}  // namespace amiga
