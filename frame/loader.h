// What the two loader classes share: creating an object and reading its source into it.
#pragma once
#include <datatypes/datatypesclass.h>
#include <datatypes/drawingclass.h>
#include <dos/dos.h>

namespace frame {

// OM_NEW of a loader class: the drawing class makes the object, then load(object, handle)
// reads the source and returns 0 or an error number. A RAM source gives an empty drawing;
// a source the class cannot read, or a failed load, disposes of the object and leaves the
// error number as the task's secondary error.
template <class Base, class Load>
IPTR newLoadedObject(Base *base, Class *cl, Object *o, Msg msg, bool takesClipboard, Load load) {
  Object *obj = reinterpret_cast<Object *>(base->IIntuition->IDoSuperMethodA(cl, o, msg));
  if (!obj) return 0;

  IPTR handle = 0, source = 0;
  base->IDataTypes->GetDTAttrs(obj, DTA_Handle, &handle, DTA_SourceType, &source, TAG_END);
  if (source == DTST_RAM) return reinterpret_cast<IPTR>(obj);

  const bool readable = source == DTST_FILE || (takesClipboard && source == DTST_CLIPBOARD);
  LONG error = (handle && readable) ? load(obj, handle) : ERROR_OBJECT_NOT_FOUND;
  // A drawing that could not keep every record it was sent is not handed out cut short.
  if (error == 0) {
    IPTR lost = 0;
    struct opGet get = {OM_GET, DDTA_Incomplete, &lost};
    base->IIntuition->IDoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&get));
    if (lost) error = ERROR_NO_FREE_STORE;
  }
  if (error == 0) return reinterpret_cast<IPTR>(obj);
  base->IIntuition->ICoerceMethod(cl, obj, OM_DISPOSE);
  base->IDOS->SetIoErr(error);
  return 0;
}

// The last step of a load: the nominal size, with the load's two status variables for the
// root class. Returns the error number the platform left there (0 unless it wrote one).
template <class Base> LONG setNominalSize(Base *base, Object *o, LONG width, LONG height) {
  LONG level = 0, error = 0;
  base->IDataTypes->SetDTAttrs(o, nullptr, nullptr, DTA_NominalHoriz, width, DTA_NominalVert, height,
                               DTA_ErrorLevel, &level, DTA_ErrorNumber, &error, TAG_END);
  return error;
}

// Whether the object was made to be drawn as its document means it (DDTA_Faithful), which
// asks the loader for the records only such a drawing reads.
template <class Base> bool faithful(Base *base, Class *cl, Object *o) {
  IPTR value = 0;
  struct opGet get = {OM_GET, DDTA_Faithful, &value};
  return base->IIntuition->IDoSuperMethodA(cl, o, reinterpret_cast<Msg>(&get)) && value;
}

}  // namespace frame
