// Conditional processing for <switch>: systemLanguage, requiredFeatures, requiredExtensions.
#pragma once
#include "document.h"

namespace front {

// Whether the element's conditions hold for a reader of the given language.
bool conditions_pass(const Document &doc, uint32_t e, std::string_view language);

}  // namespace front
