// The datatypes root class "datatypesclass": its attributes, methods and special info.
#pragma once
#include <exec/semaphores.h>
#include <intuition/gadgetclass.h>
#include <datatypes/datatypes.h>

namespace amiga {

// Public class name, the string by which BOOPSI code refers to the class.
#define DATATYPESCLASS "datatypesclass"

// Each attribute is a fixed offset from a base with the top bit set, so DTA_Name is 0x80001000 +
// 100 = 0x80001064. The gaps belong to the numbering.
enum : ULONG {
  DTA_Dummy = 0x80001000u,
  DTA_TextAttr = DTA_Dummy + 10,
  DTA_TopVert = DTA_Dummy + 11,
  DTA_VisibleVert = DTA_Dummy + 12,
  DTA_TotalVert = DTA_Dummy + 13,
  DTA_TopHoriz = DTA_Dummy + 15,
  DTA_VisibleHoriz = DTA_Dummy + 16,
  DTA_TotalHoriz = DTA_Dummy + 17,
  DTA_Title = DTA_Dummy + 20,
  DTA_Busy = DTA_Dummy + 21,
  DTA_Sync = DTA_Dummy + 22,
  DTA_Methods = DTA_Dummy + 24,
  DTA_ErrorLevel = DTA_Dummy + 29,
  DTA_ErrorNumber = DTA_Dummy + 30,
  DTA_ErrorString = DTA_Dummy + 31,
  DTA_Name = DTA_Dummy + 100,
  DTA_SourceType = DTA_Dummy + 101,
  DTA_Handle = DTA_Dummy + 102,
  DTA_DataType = DTA_Dummy + 103,
  DTA_Domain = DTA_Dummy + 104,
  DTA_ObjName = DTA_Dummy + 109,
  DTA_NominalVert = DTA_Dummy + 112,
  DTA_NominalHoriz = DTA_Dummy + 113,
};

enum : ULONG {
  DTM_Dummy = 0x600,
  DTM_FRAMEBOX = 0x601,
  DTM_PROCLAYOUT = 0x602,
  DTM_ASYNCLAYOUT = 0x603,
  DTM_REMOVEDTOBJECT = 0x604,
  DTM_WRITE = 0x650,
};

// Message of DTM_WRITE. MethodID must stay first, because dispatch reads it before it knows which
// message it has.
struct dtWrite {
  ULONG MethodID;
  struct GadgetInfo *dtw_GInfo;
  BPTR dtw_FileHandle;
  ULONG dtw_Mode;
  struct TagItem *dtw_AttrList;
};
// Values of dtw_Mode.
enum : ULONG { DTWM_IFF = 0, DTWM_RAW = 1 };

// The root class's special info, at the gadget's SpecialInfo.
struct DTSpecialInfo {
  // Held around access to the fields below; it nests, so its owner may obtain it again.
  struct SignalSemaphore si_Lock;
  ULONG si_Flags;
  LONG si_TopVert;
  LONG si_VisVert;
  LONG si_TotVert;
  LONG si_OTopVert;
  // Pixels per vertical unit: with 16 here, a si_TopVert of 3 lies 48 pixels down.
  LONG si_VertUnit;
  LONG si_TopHoriz;
  LONG si_VisHoriz;
  LONG si_TotHoriz;
  LONG si_OTopHoriz;
  LONG si_HorizUnit;
};

}  // namespace amiga
