#pragma once

// A dialog's record on Windows: its controls with their ids, texts and size limits, and
// the box layout they sit in, taken by the build from the designer form
// (resources/*.ui) without the toolkit (dialog_records.cmake).

namespace win::detail {

enum class ControlKind { kStatic, kEdit, kButton, kListView };

struct DialogControlRecord {
    ControlKind kind;
    int id;               // -1 for a control the form gives no id
    const char* text;     // code page 936; for a list view its column headers, one a line
    int minWidth, minHeight, maxWidth, maxHeight;  // 0: none
    int row;              // the row of the window's column of rows
    bool ignoredWidth;    // takes whatever width it is given, however long its text
    bool hidden;          // made hidden; its row takes no room while none of it shows
};

struct DialogRecord {
    const char* name;
    const char* caption;  // code page 936
    int width, height;    // the inside at first
    int minWidth, minHeight;
    int leftMargin, topMargin, rightMargin, bottomMargin;
    int spacing;          // between rows
    int rowSpacing;       // between the controls of one row
    const char* stretch;  // the rows' shares of the height left: "0,2,3,0"
    const DialogControlRecord* controls;
    int controlCount;
};

// The record of that name; nullptr when the program has none.
const DialogRecord* FindDialogRecord(const char* name, unsigned length);

// A control of `dialog` was shown or hidden: a window made from a record lays its rows
// out again, as the form's layout does (any other window is left alone).
void ControlShownOrHidden(void* dialog);

}  // namespace win::detail
