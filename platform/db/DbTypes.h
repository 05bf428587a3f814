#pragma once
// Enumerations and small types shared by datasets, fields, data sources and data links.

#include <cstdint>
#include <string>
#include <vector>

// dsInactive: closed. dsBrowse: open, moving between records. dsEdit/dsInsert: the active record is
// being changed / is a new record. The others are temporary states a dataset takes while a field
// reads its value: dsFilter while the record-filter event looks at a candidate record, dsOldValue
// and dsNewValue while a field reads the old or new version of a changed record.
enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsFilter, dsNewValue, dsOldValue };

// Notifications a dataset sends to its data sources and they to their links.
enum TDataEvent {
    deFieldChange,     // a field's value changed (the field goes with it)
    deRecordChange,    // the active record changed as a whole (edit started, values reloaded)
    deDataSetChange,   // the buffered records changed (open, refresh, jump, post, cancel)
    deDataSetScroll,   // the active record moved; the distance the buffers shifted goes with it
    deLayoutChange,    // fields' display properties changed
    deUpdateRecord,    // controls are asked to write their pending edits into the record
    deUpdateState,     // the dataset's state changed
    deCheckBrowseMode, // the dataset is about to leave the edit or insert state
};

// What a concrete dataset's GetRecord is asked for, and what it answers.
enum TGetMode { gmCurrent, gmNext, gmPrior };
enum TGetResult { grOK, grBOF, grEOF, grError };

// Position of a record buffer: a real record, the crack before the first / after the last record
// (a new record there), or a new record inserted in the middle.
enum TBookmarkFlag { bfCurrent, bfBOF, bfEOF, bfInserted };

// What an OnPostError/OnDeleteError/OnEditError handler decides: raise the error, stop silently,
// or try the operation again.
enum TDataAction { daFail, daAbort, daRetry };

enum TBlobStreamMode { bmRead, bmWrite, bmReadWrite };

// The kind of change a cached update sends.
enum TUpdateKind { ukModify, ukInsert, ukDelete };

// Locate options (bits).
enum TLocateOption : unsigned { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = unsigned;

// Resync options (bits): rmExact - the active record must still exist; rmCenter - put it in the
// middle of the buffers.
enum TResyncMode : unsigned { rmExact = 1, rmCenter = 2 };

// A position in a dataset, opaque to everyone but the dataset that made it. Empty = none.
using TBookmark = std::vector<uint8_t>;
