// Shared set-up of the front-end tests: a clean program store, input texts
// handed to the readers as files, and the store's statements as text.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "core/print.h"
#include "core/store.h"
#include "core/errors.h"
#include "core/settings.h"
#include "tests/core/store_reset.h"

namespace zeb::testing_support {

// An unnamed temporary file holding text, rewound for reading.
class TextFile {
public:
    explicit TextFile(const std::string& text) : file_(std::tmpfile()) {
        std::fputs(text.c_str(), file_);
        std::rewind(file_);
    }
    ~TextFile() { std::fclose(file_); }
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    std::FILE* get() const { return file_; }

private:
    std::FILE* file_;
};

struct FrontendTest : ::testing::Test {
    void SetUp() override {
        clearProgramStatements();
        currentLine = 1;
        currentInputPath = "in";
        internalParserInvocation = false;
        variablePrefix = 'V';
        FRONTEND_MODE = 0;
        DIAGNOSIS_MODE = 0;
    }
    void TearDown() override {
        internalParserInvocation = true;
        variablePrefix = '_';
        FRONTEND_MODE = 0;
        DIAGNOSIS_MODE = 0;
        parseErrorCount = 0;
        currentInputPath.clear();
    }

    static std::string rulesText() {
        std::ostringstream os;
        printRules(os, programRules, "\n");
        return os.str();
    }
    static std::string constraintsText() {
        std::ostringstream os;
        printConstraints(os, programConstraints, "\n");
        return os.str();
    }
    static std::string weakConstraintsText() {
        std::ostringstream os;
        printWeakConstraints(os, programWeakConstraints, "\n");
        return os.str();
    }
};

}  // namespace zeb::testing_support
