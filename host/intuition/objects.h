// The object system as the host's own modules reach it, without going through the
// intuition interface: dispatching, creating objects and the builtin classes.
#pragma once
#include <intuition/classes.h>

namespace host::intui {

// Runs the dispatcher of cl (0 when cl is NULL or has none).
IPTR Dispatch(Class *cl, Object *o, Msg msg);

Class *FindPublicClass(ClassID id);
Object *NewObject(Class *cl, ClassID id, const struct TagItem *tags);
void DisposeObject(Object *o);
IPTR DoMethod(Object *o, Msg msg);

// True when o's class is cl or derives from it.
bool IsInstanceOf(Object *o, Class *cl);

// The builtin classes; made on first use of the object system.
Class *DataTypesClass();

}  // namespace host::intui

namespace host::dt {
// The dispatcher and instance size of "datatypesclass", which lives with datatypes.library.
IPTR DataTypesClassDispatch(Class *cl, Object *o, Msg msg);
ULONG DataTypesClassInstSize();
}  // namespace host::dt
