// Repository requests of the common library: each is one engine command.
#include <cstdlib>
#include <string>

#include "common/divirude.h"
#include "common/engine_text.h"
#include "engine/dynamic_array.h"

using namespace win;

namespace {

// Wraps one argument for the command text: engine::quote_argument treats the content, then single
// quotes go round it. A null pointer is sent as '', the same as an empty string.
std::string q(const char* s) {
    return "'" + engine::quote_argument(s ? s : "") + "'";
}

// Rows and fields are both joined with the field mark, so the caller gets one flat list. Null
// means there was no answer; an answer that is empty still comes back as a block holding "". The
// status is dropped here, so a failed command and one without an answer look alike to the caller,
// who frees the block with QVCFREE.
char* list_answer(const std::string& command) {
    WORD status = 0;
    auto answer =
        common::run_command(command.c_str(), engine::kFieldMarkText, engine::kFieldMarkText, &status);
    return answer ? common::new_text(*answer) : nullptr;
}

// The caller passes in none so that a missing or empty answer stays apart from a real 0, which the
// lock functions use as a result of its own.
int number_answer(const std::string& command, int none) {
    WORD status = 0;
    auto answer = common::run_command(command.c_str(), nullptr, nullptr, &status);
    if (!answer || answer->empty()) return none;
    return std::atoi(answer->c_str());
}

// Keeps C++ exceptions, such as a failed allocation while the command is built, from crossing the
// extern "C" boundary. The type of failed is taken from what f returns, so both return statements
// deduce the same type.
template <typename F>
auto guarded(F&& f, decltype(f()) failed) {
    try {
        return f();
    } catch (...) {
        return failed;
    }
}

}  // namespace

extern "C" {

char* QVCGETENTITYTYPES(const char* application) {
    return guarded([&] { return list_answer("RUN GET_REPOS_TYPES " + q(application) + ", 1"); },
                   static_cast<char*>(nullptr));
}

char* QVCGETENTITYCLASSES(const char* application, const char* type) {
    return guarded(
        [&] {
            return list_answer("RUN GET_REPOS_CLASSES " + q(application) + ", " + q(type) + ", 1");
        },
        static_cast<char*>(nullptr));
}

char* QVCGETENTITIES(const char* application, const char* type, const char* klass) {
    return guarded(
        [&] {
            return list_answer("RUN R_GET_REPOS_ENTITIES " + q(application) + ", " + q(type) +
                               ", " + q(klass) + ", 0, 0, 0");
        },
        static_cast<char*>(nullptr));
}

// The operation goes in as an unquoted decimal number and the other two as quoted text: operation
// 2 with a null argument ends in ", ''".
char* QVCREPOSREQUEST(WORD operation, const char* entity, const char* argument) {
    return guarded(
        [&] {
            return list_answer("RUN REPOS_REQUEST " + std::to_string(operation) + ", " + q(entity) +
                               ", " + q(argument));
        },
        static_cast<char*>(nullptr));
}

int QVCLOCKENTITY(const char* entity) {
    return guarded([&] { return number_answer("RUN REPOS_LOCK " + q(entity), -1); }, -1);
}

int QVCUNLOCKENTITY(const char* entity) {
    return guarded([&] { return number_answer("RUN REPOS_UNLOCK " + q(entity), -1); }, -1);
}

int QVCQUERYENTITYLOCK(const char* entity) {
    return guarded([&] { return number_answer("RUN REPOS_QUERY_LOCK " + q(entity), -1); }, -1);
}

char* QVCGETAPPRECORD(const char* application) {
    return guarded([&] { return list_answer("RUN READ_ROW 'SYSAPPS', " + q(application)); },
                   static_cast<char*>(nullptr));
}

int QVCGETUSERLEVEL(const char* application, const char* user) {
    return guarded(
        [&] { return number_answer("RUN GET_USER_LEVEL " + q(application) + ", " + q(user), -1); },
        -1);
}

}  // extern "C"
