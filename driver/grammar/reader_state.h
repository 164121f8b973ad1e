// The state the core-language parser keeps while it reads one input: the
// pools behind its semantic values. Everything here is reset before each
// input, so nothing of one input (a statement cut short by a syntax error,
// an open import line) reaches the next.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/aggregate_function.h"
#include "core/statement.h"
#include "driver/grammar/body_builder.h"
#include "driver/grammar/choice.h"
#include "driver/grammar/parse_values.h"
#include "driver/grammar/statements.h"

namespace zeb {

struct ReaderPools {
    ValuePool<std::string> texts;
    ValuePool<std::vector<TERM>> terms;
    ValuePool<ATOM> atoms;
    ValuePool<BODY_BUILDER> bodies;
    ValuePool<std::vector<ATOM>> heads;
    ValuePool<std::vector<RULE>> rules;
    ValuePool<CHOICE_HEAD> choices;
    ValuePool<AGGREGATE_SPEC> aggregates;
    ValuePool<std::optional<WEIGHT_LEVEL>> weights;
    ValuePool<std::unique_ptr<std::vector<uint32_t>>> parents;

    void clear();
};

extern ReaderPools readerPools;

// Forgets the statement being read: its variables and waiting literals.
void resetStatementState();
// Resets the reader before an input: statement state, pools, scanner state.
void resetReaderState();

}  // namespace zeb
