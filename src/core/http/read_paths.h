#pragma once

#include <QUrl>

// The protocol's reads that go by POST. Nothing tells them from writes on the wire, so they
// are named here: a read carries no Idempotency-Key, else a lost read asked again within a day
// would get the service's first, by then stale, answer. A new read sent by POST goes here.
class ReadPaths {
public:
    // Whether the address is one of those reads (its path ends with the read's path).
    static bool contains(const QUrl &address);
};
