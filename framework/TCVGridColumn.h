#pragma once
// One column of a data grid: the field it shows and how (width, its own visibility, the title's
// sort marker and sort index, the drop-down settings kept with the column layout, the footer text).
//
// A grid keeps its columns across the dataset's openings and layout changes, matched by field name,
// so that order, widths and visibility survive them. A column is shown only while its own Visible
// and its field's Visible are both true; when the field's visibility changes (the controller hid or
// showed it), the column's own visibility follows it, so the field's last word always counts.

#include <QString>

#include <string>

class TField;

// The title's sort marker, numbered as the column layout stores it.
enum TSortMarkerEh { smNoneEh = 0, smDownEh = 1, smUpEh = 2 };

struct TCVGridColumn {
    std::string FieldName;
    // Bound while the dataset is open; none otherwise.
    TField* Field = nullptr;
    // In pixels.
    int Width = 64;
    bool Visible = true;
    // The field's visibility and display width when the column last looked: when they change, the
    // column follows.
    bool FieldVisible = true;
    int FieldWidth = -1;
    TSortMarkerEh SortMarker = smNoneEh;
    int SortIndex = 0;
    int DropDownRows = 7;
    int DropDownWidth = 0;
    QString FooterText;

    bool Shown() const;
    // The field's display label, or the field name without a field.
    QString Title() const;
};
