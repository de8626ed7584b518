#pragma once
// The data module every shared routine works through.
#include "TdmFIB.h"

namespace mox {

inline TdmFIB& RequireDataModule()
{
    TdmFIB* dm = dmFIB();
    if (!dm || !dm->dbFBAuto.isOpen())
        throw DatabaseError("Database is not connected");
    return *dm;
}

} // namespace mox
