#pragma once

#include <typeinfo>

// A dynamic_cast for the hot paths where nearly every object is of one known type: that type is
// recognised by one comparison of type identities, while the cast itself walks the class
// hierarchy and compares type names. Any other object gets the ordinary cast, so the answer is
// always the cast's. Likely must derive from Target.
template <class Target, class Likely, class Source>
Target* LikelyCast(Source* object)
{
    if (!object)
        return nullptr;
    if (typeid(*object) == typeid(Likely))
        return static_cast<Likely*>(object);
    return dynamic_cast<Target*>(object);
}
