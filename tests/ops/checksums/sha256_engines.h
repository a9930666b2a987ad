// Running a test's body once with every SHA-256 engine this processor has:
// one stream, then the lanes.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ops/checksums/sha256_lanes.h"

namespace tavrin::testing {

// While it lives, every Sha256Lanes made uses the engine given.
class UsingSha256Engine {
  public:
    explicit UsingSha256Engine(Sha256Engine engine) : before_(Sha256EngineInUse()) {
        UseSha256Engine(engine);
    }
    ~UsingSha256Engine() { UseSha256Engine(before_); }
    UsingSha256Engine(const UsingSha256Engine&) = delete;
    UsingSha256Engine& operator=(const UsingSha256Engine&) = delete;

  private:
    const Sha256Engine before_;
};

// body() once with each engine, each under a trace naming it.
template <class Body>
void ForEverySha256Engine(Body body) {
    for (const Sha256Engine engine : RunnableSha256Engines()) {
        SCOPED_TRACE(std::string(Sha256EngineName(engine)));
        UsingSha256Engine using_(engine);
        body(engine);
    }
}

}  // namespace tavrin::testing
