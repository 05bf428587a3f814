#pragma once
// A record buffer of a dataset. The dataset base keeps a window of them around the active record
// but never looks inside: each concrete dataset derives its own buffer class (data, record
// number, bookmark flag...), makes them in AllocRecordBuffer and casts back in its overrides.
// Destroying a buffer frees whatever it owns.

class TRecordBuffer {
public:
    virtual ~TRecordBuffer() = default;
};
