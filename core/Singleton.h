#pragma once

namespace Vantor {

/** Base of process-wide objects: one instance of T, created on first use.

    The instance is a function-local static, so its creation is thread-safe and it is destroyed at process exit in
    reverse order of creation. T must be default-constructible by this class (a public or befriended constructor).
*/
template <typename T>
class Singleton
{
public:
    /** The one instance, created by the first call from any thread. Allocates on the first call only. */
    static T& getInstance()
    {
        static T instance;
        return instance;
    }

protected:
    Singleton() = default;
    ~Singleton() = default;
};

} // namespace Vantor
