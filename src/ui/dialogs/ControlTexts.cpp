/*
 * Walks the table in order, so of two entries for one control the later text stays.
 */
#include "ui/dialogs/ControlTexts.h"

#include "core/ControlHelpers.h"
#include "core/Language.h"

void SetControlTexts(const ControlText* texts, size_t count, DuiLib::CPaintManagerUI& manager) {
    for (size_t k = 0; k < count; ++k)
        SetControlText(texts[k].control, GetLangString(texts[k].key, texts[k].defaultText), manager);
}
