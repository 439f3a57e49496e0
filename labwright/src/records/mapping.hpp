// The one set of reading rules behind every record reader: a record is described by a table
// of its members (wire name, presence, field) and read by one algorithm from a Source, a
// cursor over one JSON value. JsonSource walks a parsed JSON value; a reader of JSON text (the
// cache files) implements Source over the text and gets the same member, presence and order
// rules and the same messages, adding its position when a fault is recorded.
//
// Reading rules, in short:
// - object form: members in the object's order; a name matches a member only byte for byte;
//   other names are skipped (or refused, for records that deny them); a repeated member is
//   "duplicate field"; the first unfit value fails at once; then the first absent required
//   member, in member order, is "missing field".
// - array form: element i is member i; when the array ends early every remaining member
//   must be defaulting, else "invalid length {i}"; extra elements fail through
//   Source::end_array.
// - a value of another kind where a record stands: "invalid type: {found}, expected struct X".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "protocol/error.hpp"
#include "records/messages.hpp"
#include "records/records.hpp"

namespace lw::mapping {

enum class ValueKind : std::uint8_t {
    null,
    boolean,
    unsigned_integer,  // 0 .. 2^64-1
    negative_integer,  // below 0
    floating,          // written with a fraction or an exponent
    big_integer,       // written without them, beyond the 64-bit integers: kept as its text
    string,
    array,
    object,
};

// A cursor that stands before one JSON value at a time. The reading functions below drive it;
// a fault is recorded once with fail() and every function then returns false.
//
// - peek() tells the kind of the value at the cursor (a text source may find a syntax fault).
// - For a scalar, after peek(): the accessor of its kind reads it without consuming it;
//   advance() consumes it; take_string() consumes a string and hands it over.
// - take_any() and skip() consume one whole value of any kind (no peek() needed).
// - begin_array() (after peek() gave array) enters it; next_element(more) moves to the next
//   element (more = true) or closes the array (more = false). end_array() closes it when the
//   reader wants no more elements and fails when elements remain.
// - begin_object() (after peek() gave object) enters it; next_member(more, name) moves to the
//   next member's value (more = true, name valid until the next call) or closes the object.
class Source {
public:
    virtual ~Source() = default;

    virtual bool peek(ValueKind& kind) = 0;
    virtual bool boolean() = 0;
    virtual std::uint64_t unsigned_integer() = 0;
    virtual std::int64_t negative_integer() = 0;
    virtual double floating() = 0;
    // A big integer's JSON text.
    virtual std::string_view big_integer() = 0;
    virtual std::string_view string() = 0;
    virtual void advance() = 0;
    virtual std::string take_string() = 0;
    virtual bool take_any(Json& out) = 0;
    virtual bool skip() = 0;

    virtual void begin_array() = 0;
    virtual bool next_element(bool& more) = 0;
    virtual bool end_array() = 0;
    virtual void begin_object() = 0;
    virtual bool next_member(bool& more, std::string_view& name) = 0;

    // Records the fault (decorated by the source) and returns false.
    bool fail(std::string message) {
        fault_ = decorate(std::move(message));
        return false;
    }
    const std::string& fault() const { return fault_; }
    std::string take_fault() { return std::move(fault_); }

protected:
    // A text source appends its position here; a value source keeps the message as it is.
    virtual std::string decorate(std::string message) { return message; }

private:
    std::string fault_;
};

// Walks a parsed JSON value, taking texts and values over from it.
class JsonSource final : public Source {
public:
    explicit JsonSource(Json& root) : cur_(&root) {}

    bool peek(ValueKind& kind) override;
    bool boolean() override;
    std::uint64_t unsigned_integer() override;
    std::int64_t negative_integer() override;
    double floating() override;
    std::string_view big_integer() override;
    std::string_view string() override;
    void advance() override {}
    std::string take_string() override;
    bool take_any(Json& out) override;
    bool skip() override { return true; }
    void begin_array() override;
    bool next_element(bool& more) override;
    // Extra elements: "invalid length {array length}, expected fewer elements in array".
    bool end_array() override;
    void begin_object() override;
    bool next_member(bool& more, std::string_view& name) override;

private:
    struct Frame {
        Json* node;
        Json::iterator it;
    };
    Json* cur_;
    std::vector<Frame> stack_;
};

// The text of the value at the cursor (after peek() gave kind), for invalid-type messages.
std::string found_at(Source& source, ValueKind kind);

// ---------------------------------------------------------------------------------------------
// Member and record descriptors.

enum class Presence : std::uint8_t {
    required,    // absent: "missing field"; in an array its element must be there
    optional,    // absent or null: none; in an array its element must be there
    defaulting,  // absent, or left off the end of an array: its default (empty list, none)
};

struct MemberDesc {
    std::string_view name;
    Presence presence;
    // Reads the value at the cursor into the member's field of the record behind `record`.
    bool (*read)(Source& source, void* record);
};

// At most 64 members per record.
struct RecordDesc {
    std::string_view name;  // "Workspace": record texts "struct Workspace", "... with N elements"
    std::span<const MemberDesc> members;
    bool deny_unknown = false;  // refuse members of other names ("unknown field")
    // How many members, from the first, the array form holds (0: all). Members added to a
    // record after its array form was fixed are read in the object form only, so the arrays
    // that read before read as before, with the same texts.
    std::size_t array_members = 0;
};

// Which records have a descriptor: specialise with `static const RecordDesc& describe();`.
template <class R>
struct RecordInfo;

template <class T>
concept MappedRecord = requires { { RecordInfo<T>::describe() } -> std::same_as<const RecordDesc&>; };

// The member's index, matching byte for byte (length first), or -1.
int find_member(const RecordDesc& desc, std::string_view name);

// Reads a record in either form into *record, whose fields start default-constructed (the
// defaults of absent optional and defaulting members).
bool read_record(Source& source, const RecordDesc& desc, void* record);

// The readers of the member types.
bool read_text(Source& source, std::string& out);
bool read_boolean(Source& source, bool& out);
bool read_unsigned(Source& source, std::uint64_t max, std::string_view expected, std::uint64_t& out);
bool read_f64(Source& source, double& out);
bool read_point(Source& source, Point& out);
bool read_any(Source& source, Json& out);
bool read_job_state(Source& source, JobState& out);

// The index of a job state's wire name (byte for byte), and the message for any other name.
std::optional<std::size_t> find_job_state(std::string_view name);
std::string unknown_job_state(std::string_view name);

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};

// Reads the value at the cursor by the field's type: std::string text, bool boolean,
// uint8/32/64 unsigned integers, double f64, Point point, Json any value, JobState job state,
// ServiceWord a text kept with the value it names,
// std::optional<T> (null gives none), std::vector<T> list, a MappedRecord a nested record.
template <class T>
bool read_value(Source& source, T& out) {
    if constexpr (std::is_same_v<T, std::string>) {
        return read_text(source, out);
    } else if constexpr (std::is_same_v<T, bool>) {
        return read_boolean(source, out);
    } else if constexpr (std::is_same_v<T, std::uint8_t>) {
        std::uint64_t v = 0;
        if (!read_unsigned(source, 0xFF, expected_u8, v)) return false;
        out = static_cast<std::uint8_t>(v);
        return true;
    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
        std::uint64_t v = 0;
        if (!read_unsigned(source, 0xFFFFFFFFu, expected_u32, v)) return false;
        out = static_cast<std::uint32_t>(v);
        return true;
    } else if constexpr (std::is_same_v<T, std::uint64_t>) {
        return read_unsigned(source, ~std::uint64_t{0}, expected_u64, out);
    } else if constexpr (std::is_same_v<T, double>) {
        return read_f64(source, out);
    } else if constexpr (std::is_same_v<T, Point>) {
        return read_point(source, out);
    } else if constexpr (std::is_same_v<T, Json>) {
        return read_any(source, out);
    } else if constexpr (std::is_same_v<T, JobState>) {
        return read_job_state(source, out);
    } else if constexpr (is_service_word<T>::value) {
        std::string text;
        if (!read_text(source, text)) return false;
        out = std::move(text);
        return true;
    } else if constexpr (is_optional<T>::value) {
        ValueKind kind;
        if (!source.peek(kind)) return false;
        if (kind == ValueKind::null) {
            source.advance();
            out.reset();
            return true;
        }
        out.emplace();
        return read_value(source, *out);
    } else if constexpr (is_vector<T>::value) {
        ValueKind kind;
        if (!source.peek(kind)) return false;
        if (kind != ValueKind::array) return source.fail(invalid_type(found_at(source, kind), expected_sequence));
        source.begin_array();
        out.clear();
        for (;;) {
            bool more = false;
            if (!source.next_element(more)) return false;
            if (!more) return true;
            out.emplace_back();
            if (!read_value(source, out.back())) return false;
        }
    } else if constexpr (MappedRecord<T>) {
        return read_record(source, RecordInfo<T>::describe(), &out);
    } else {
        static_assert(sizeof(T) == 0, "no reading rule for this field type");
    }
}

template <auto Field>
struct field_of;
template <class R, class T, T R::*F>
struct field_of<F> {
    using record = R;
    using type = T;
};

// One row of a descriptor table: member<&Workspace::context_id>("context_id", Presence::required).
template <auto Field>
constexpr MemberDesc member(std::string_view name, Presence presence) {
    using R = typename field_of<Field>::record;
    return MemberDesc{name, presence, [](Source& source, void* record) {
                          return read_value(source, static_cast<R*>(record)->*Field);
                      }};
}

// Reads a whole record (or any field type) from a parsed JSON value, consuming it; a fault is
// invalid_data carrying the reader's message.
template <class T>
Result<T> read_json_as(Json value) {
    JsonSource source(value);
    T out{};
    if (!read_value(source, out)) return invalid_data(source.take_fault());
    return out;
}

#define LW_MAPPED_RECORD(R)                     \
    template <>                                 \
    struct RecordInfo<R> {                      \
        static const RecordDesc& describe();    \
    }

LW_MAPPED_RECORD(Workspace);
LW_MAPPED_RECORD(Job);
LW_MAPPED_RECORD(JobSummary);
LW_MAPPED_RECORD(JobPage);
LW_MAPPED_RECORD(EvidenceRef);
LW_MAPPED_RECORD(EvidencePage);
LW_MAPPED_RECORD(OpenedEvidence);
LW_MAPPED_RECORD(AttemptInspection);
LW_MAPPED_RECORD(DiagnosticSummary);
LW_MAPPED_RECORD(Event);
LW_MAPPED_RECORD(EventPage);
LW_MAPPED_RECORD(Candidate);
LW_MAPPED_RECORD(Proposal);
LW_MAPPED_RECORD(Approval);
LW_MAPPED_RECORD(CandidateCommit);
LW_MAPPED_RECORD(SimulationPlan);
LW_MAPPED_RECORD(SimulationApproval);
LW_MAPPED_RECORD(SceneSummary);
LW_MAPPED_RECORD(SceneRecording);
LW_MAPPED_RECORD(SceneTopic);
LW_MAPPED_RECORD(SceneEdgeStat);
LW_MAPPED_RECORD(SceneTf);
LW_MAPPED_RECORD(SceneScanIndex);
LW_MAPPED_RECORD(SceneClock);
LW_MAPPED_RECORD(RobotPose);
LW_MAPPED_RECORD(ScanFrame);
LW_MAPPED_RECORD(SceneFrame);
LW_MAPPED_RECORD(ServiceError);
LW_MAPPED_RECORD(Response);

}  // namespace lw::mapping
