// The grounder for programs without variables and builtins.
#pragma once

namespace zeb {

class PrinterOutputBuilder;

// Grounds the stored program, which must be ground and free of builtins,
// through globalOutputBuilder to standard output. False when it stopped at a
// constraint without any literal (the output is then the inconsistent
// variant). instantiateOnly has no effect here.
bool groundPropositional(bool instantiateOnly);
// The same through the given builder.
bool groundPropositionalWith(PrinterOutputBuilder& builder);

}  // namespace zeb
