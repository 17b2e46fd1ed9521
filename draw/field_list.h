// A record declared once, by its field list: a macro NAME_FIELDS(F) that
// calls F(type, name, dimensions) for each field in order, the dimensions
// empty for a scalar and e.g. [4][3] for an array. The struct declares its
// members with FIELD_MEMBER; whatever else walks the fields (the web page's
// table of the records it hands over) passes a macro of its own.
#pragma once

#define FIELD_MEMBER(type, name, dimensions) type name dimensions;
