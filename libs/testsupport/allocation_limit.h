#pragma once
// A failed allocation planted in a program a process test starts: no block
// of the heap larger than a limit is given to it, and one asked for fails
// as the heap fails (malloc gives none, the in-house containers throw),
// instead of ending the process. The address sanitizer's own limit does it
// (its options, passed in the environment); a program built without the
// sanitizer is not limited, and the test says so.

#include <QProcessEnvironment>
#include <QString>

#if defined(__SANITIZE_ADDRESS__)
#define ZP_ALLOCATION_LIMIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZP_ALLOCATION_LIMIT 1
#endif
#endif

namespace ZpTest {

// Whether the programs of this build can be limited (they are built as the
// test is).
constexpr bool canLimitBlocks()
{
#ifdef ZP_ALLOCATION_LIMIT
    return true;
#else
    return false;
#endif
}

// The environment of a program that gets no block above megabytes.
inline void limitBlocks(QProcessEnvironment& env, int megabytes)
{
    QString options = env.value(QStringLiteral("ASAN_OPTIONS"));
    if (!options.isEmpty())
        options += QLatin1Char(':');
    options += QStringLiteral("allocator_may_return_null=1:max_allocation_size_mb=%1").arg(megabytes);
    env.insert(QStringLiteral("ASAN_OPTIONS"), options);
}

} // namespace ZpTest
