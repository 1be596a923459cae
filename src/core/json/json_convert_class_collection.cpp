#include "core/json/json_convert_class_collection.h"

JsonConvertClassCollection::JsonConvertClassCollection()
{
    // One add<Record>() per registered record, in the order list types are looked up.
}
