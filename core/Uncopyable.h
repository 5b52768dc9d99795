#pragma once

namespace Vantor {

/** Base of classes whose objects are never copied or assigned; moving is not offered either. */
class Uncopyable
{
protected:
    Uncopyable() = default;
    ~Uncopyable() = default;

public:
    Uncopyable(const Uncopyable&) = delete;
    Uncopyable& operator=(const Uncopyable&) = delete;
};

} // namespace Vantor
