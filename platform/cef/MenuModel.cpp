/*
 * Keeps a menu as a vector in display order, where appending adds at the end and positions are
 * plain indexes. Lookups by command id all go through GetIndexOf, so with duplicate ids they read,
 * relabel or remove just the first match. Positional getters check the index and return a neutral
 * value past the end.
 */
#include "cef/ContextMenuHandler.h"

CefRefPtr<CefMenuModel> CefMenuModel::Create() {
    return new CefMenuModel();
}

bool CefMenuModel::Clear() {
    items_.clear();
    return true;
}

bool CefMenuModel::AddSeparator() {
    // GetCommandIdAt gives -1 for a separator as well as for a bad index; GetTypeAt tells them
    // apart.
    items_.push_back(Item{MENUITEMTYPE_SEPARATOR, -1, CefString()});
    return true;
}

bool CefMenuModel::AddItem(int command_id, const CefString& label) {
    items_.push_back(Item{MENUITEMTYPE_COMMAND, command_id, label});
    return true;
}

bool CefMenuModel::Remove(int command_id) {
    const int index = GetIndexOf(command_id);
    if (index < 0)
        return false;
    // Later items move down one, so indexes obtained earlier no longer hold.
    items_.erase(items_.begin() + index);
    return true;
}

int CefMenuModel::GetIndexOf(int command_id) const {
    // Separators are skipped, so searching for -1 cannot match one.
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].type != MENUITEMTYPE_SEPARATOR && items_[i].commandId == command_id)
            return static_cast<int>(i);
    return -1;
}

int CefMenuModel::GetCommandIdAt(size_t index) const {
    return index < items_.size() ? items_[index].commandId : -1;
}

cef_menu_item_type_t CefMenuModel::GetTypeAt(size_t index) const {
    return index < items_.size() ? items_[index].type : MENUITEMTYPE_NONE;
}

CefString CefMenuModel::GetLabel(int command_id) const {
    const int index = GetIndexOf(command_id);
    return index < 0 ? CefString() : items_[static_cast<size_t>(index)].label;
}

CefString CefMenuModel::GetLabelAt(size_t index) const {
    return index < items_.size() ? items_[index].label : CefString();
}

bool CefMenuModel::SetLabel(int command_id, const CefString& label) {
    const int index = GetIndexOf(command_id);
    if (index < 0)
        return false;
    items_[static_cast<size_t>(index)].label = label;
    return true;
}
