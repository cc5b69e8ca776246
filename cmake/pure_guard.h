// Forced into every source of a pure target (suite_target(... PURE)): the pure code includes
// no Qt header. Every Qt header defines these macros, so a Qt header there stops the build
// with "attempt to use poisoned": move what needs Qt to the target's window side or behind a
// platform function.
#pragma GCC poison QT_BEGIN_NAMESPACE QT_VERSION
