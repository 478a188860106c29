// A set's bootstrap kept as the calls it made, to be handed to the real receiver later, on
// another thread, in the order they were made: the records its console and messages took
// among them, and what it threw at the end. A set bootstrapped on a thread of its own
// (lanes.hpp) talks only to one of these, so that nothing of a face is touched off the
// caller's thread and the files see the set exactly as if it had been run there.
#pragma once

#include <atomic>
#include <exception>
#include <string>
#include <variant>
#include <vector>

#include "bootstrap/engine.hpp"
#include "console/sink.hpp"

namespace rb {

class RecordedSet final : public SetReceiver {
 public:
  // Thrown by checkpoint() once `cancel` is set: the set is not wanted any more.
  struct Cancelled {};

  explicit RecordedSet(const std::atomic<bool>* cancel = nullptr)
      : console_(*this, false), messages_(*this, true), cancel_(cancel) {}
  RecordedSet(const RecordedSet&) = delete;
  RecordedSet& operator=(const RecordedSet&) = delete;

  RecordSink& console() override { return console_; }
  RecordSink& messages() override { return messages_; }
  void beginSet(const LOCSET&) override { calls_.emplace_back(Begin{}); }
  void announce(const LOCSET&, int SAMSIZ) override { calls_.emplace_back(Announce{SAMSIZ}); }
  void samplesDrawn(const LOCSET&, int j) override { calls_.emplace_back(Drawn{j}); }
  void sampleSize(const LOCSET&, const StepResult& r) override { calls_.emplace_back(r); }
  void fit(const LOCSET&, const FitResult& f) override { calls_.emplace_back(f); }
  void fitSkipped(const LOCSET&, std::string_view note) override {
    calls_.emplace_back(Skipped{std::string(note)});
  }
  void setFailed(const LOCSET&, const std::vector<std::string>& message) override {
    calls_.emplace_back(Failed{message});
  }
  void endSet(const LOCSET&) override { calls_.emplace_back(End{}); }
  void checkpoint() override;

  // What the bootstrap threw, if anything: rethrown by replay after the calls before it.
  void threw(std::exception_ptr e) { thrown_ = std::move(e); }

  // What the calls handed on, for the set's prepared work.
  SetOutcome outcome() const;

  // Every call made, in order, to rcv for `set` (the set the calls were made for, or an
  // equal copy); then what was thrown, if anything.
  void replay(SetReceiver& rcv, const LOCSET& set) const;

 private:
  struct Record {
    bool message = false;  // to messages(), not console()
    std::string text;
  };
  struct Begin {};
  struct Announce {
    int SAMSIZ = 0;
  };
  struct Drawn {
    int j = 0;
  };
  struct Skipped {
    std::string note;
  };
  struct Failed {
    std::vector<std::string> message;
  };
  struct End {};
  struct Checkpoint {};
  using Call = std::variant<Record, Begin, Announce, Drawn, StepResult, FitResult, Skipped, Failed,
                            End, Checkpoint>;

  // console() and messages(): their records kept among the calls.
  class Sink final : public RecordSink {
   public:
    Sink(RecordedSet& owner, bool message) : owner_(owner), message_(message) {}
    void put(std::string_view record) override {
      owner_.calls_.emplace_back(Record{message_, std::string(record)});
    }

   private:
    RecordedSet& owner_;
    bool message_;
  };

  std::vector<Call> calls_;
  Sink console_, messages_;
  const std::atomic<bool>* cancel_;
  std::exception_ptr thrown_;
};

}  // namespace rb
