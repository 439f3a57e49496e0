#pragma once
#include <cstddef>
#include <compare>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace qv {

// A value made on first read and kept: a derived list of thousands of entries makes each
// entry's object only for the rows that are opened.
class DeferredValue {
public:
    DeferredValue() = default;
    DeferredValue(DeferredValue&&) noexcept = default;
    DeferredValue& operator=(DeferredValue&&) noexcept = default;
    virtual ~DeferredValue() = default;

    const nlohmann::json& value() const {
        if (!made_) {
            value_ = make();
            made_ = true;
        }
        return value_;
    }

private:
    friend class RowData;
    virtual nlohmann::json make() const = 0;

    mutable nlohmann::json value_;
    mutable bool made_ = false;
};

// The session value a row stands for. Rows built from a loaded session share the value
// (a row list of a large session is rebuilt on every view switch and filter keystroke);
// an edit through the non-const accessors copies it first, so a row never changes what
// others see.
class RowData {
public:
    RowData() : value_(null_value()) {}
    // An owned value (a copy of what is given).
    RowData(nlohmann::json v) : value_(std::make_shared<const nlohmann::json>(std::move(v))), owned_(true) {}
    RowData(nlohmann::json::initializer_list_t init) : RowData(nlohmann::json(init)) {}
    // A value shared with whoever keeps it alive (the model's document or its derived lists).
    static RowData shared(std::shared_ptr<const nlohmann::json> v) {
        RowData d;
        if (v) d.value_ = std::move(v);
        return d;
    }
    // A value made on its first read, shared with whoever keeps `v` alive.
    static RowData deferred(std::shared_ptr<const DeferredValue> v) {
        RowData d;
        if (!v) return d;
        d.deferred_ = v.get();
        d.value_ = std::shared_ptr<const nlohmann::json>(std::move(v), &d.deferred_->value_);
        return d;
    }

    RowData(const RowData&) = default;
    RowData& operator=(const RowData&) = default;
    // A moved-from row reads as null, as a moved-from value would.
    RowData(RowData&& o) noexcept
        : value_(std::exchange(o.value_, null_value())),
          deferred_(std::exchange(o.deferred_, nullptr)),
          owned_(std::exchange(o.owned_, false)) {}
    RowData& operator=(RowData&& o) noexcept {
        value_.swap(o.value_);
        std::swap(deferred_, o.deferred_);
        std::swap(owned_, o.owned_);
        return *this;
    }
    RowData& operator=(nlohmann::json v) { return *this = RowData(std::move(v)); }

    const nlohmann::json& get() const {
        if (deferred_) {
            deferred_->value();
            deferred_ = nullptr;
        }
        return *value_;
    }
    operator const nlohmann::json&() const { return get(); }
    const nlohmann::json* operator->() const { return &get(); }
    const nlohmann::json& operator*() const { return get(); }

    template <class Key>
    const nlohmann::json& operator[](const Key& key) const { return get()[key]; }
    template <class Key>
    nlohmann::json& operator[](const Key& key) { return edit()[key]; }
    std::size_t size() const { return get().size(); }

    // The value for changing in place; copied first unless this row alone owns it.
    nlohmann::json& edit() {
        if (!owned_ || value_.use_count() != 1) {
            value_ = std::make_shared<const nlohmann::json>(get());
            owned_ = true;
        }
        return const_cast<nlohmann::json&>(*value_);
    }

    friend bool operator==(const RowData& a, const RowData& b) { return a.get() == b.get(); }
    friend bool operator==(const RowData& a, const nlohmann::json& b) { return a.get() == b; }

private:
    static const std::shared_ptr<const nlohmann::json>& null_value() {
        static const std::shared_ptr<const nlohmann::json> null = std::make_shared<const nlohmann::json>();
        return null;
    }

    std::shared_ptr<const nlohmann::json> value_;
    mutable const DeferredValue* deferred_ = nullptr;  // made on the first read, then null
    bool owned_ = false;  // made by this row (or copied for an edit), so editable when not shared
};

// The kinds of typed ids: a row id is its kind's prefix and a name ("topic:/scan",
// "frame:map", "check:{run}:{stage}"). Entity and problem ids come from the session document
// in the same form.
enum class RowKind : std::uint8_t { Topic, Node, Frame, Problem, Health, Run, Check, Project, Task, Experiment };

constexpr std::string_view row_kind_prefix(RowKind kind) {
    switch (kind) {
        case RowKind::Topic: return "topic:";
        case RowKind::Node: return "node:";
        case RowKind::Frame: return "frame:";
        case RowKind::Problem: return "problem:";
        case RowKind::Health: return "health:";
        case RowKind::Run: return "run:";
        case RowKind::Check: return "check:";
        case RowKind::Project: return "project:";
        case RowKind::Task: return "task:";
        case RowKind::Experiment: return "experiment:";
    }
    return {};
}

inline std::string row_id(RowKind kind, std::string_view name) {
    std::string id(row_kind_prefix(kind));
    id += name;
    return id;
}

constexpr bool is_row_kind(std::string_view id, RowKind kind) { return id.starts_with(row_kind_prefix(kind)); }

// The name after the kind's prefix; an id of another kind is returned whole.
constexpr std::string_view row_id_name(std::string_view id, RowKind kind) {
    return is_row_kind(id, kind) ? id.substr(row_kind_prefix(kind).size()) : id;
}

// The topics the middleware itself publishes on: never sampled, and marked apart in Topics.
inline constexpr std::string_view kInfrastructureTopics[] = {"/rosout", "/parameter_events"};
constexpr bool is_infrastructure_topic(std::string_view name) {
    for (const std::string_view t : kInfrastructureTopics)
        if (name == t) return true;
    return false;
}

// The rows of one fixed id each.
inline constexpr std::string_view kHealthSummaryId = "health:summary";
inline constexpr std::string_view kProjectSummaryId = "project:summary";
inline constexpr std::string_view kTaskHistoryId = "task:history";
static_assert(is_row_kind(kHealthSummaryId, RowKind::Health) && is_row_kind(kProjectSummaryId, RowKind::Project) &&
              is_row_kind(kTaskHistoryId, RowKind::Task));

// The id and label of a row, made when first read and kept: a list of 40,000 problems makes
// the texts of the rows that are shown, looked up or filtered. A text may be a string of the
// document itself where making it would copy it unchanged.
class DeferredRowTexts {
public:
    DeferredRowTexts() = default;
    // A copy makes its own texts: the made ones may point into the original.
    DeferredRowTexts(const DeferredRowTexts&) {}
    DeferredRowTexts& operator=(const DeferredRowTexts&) {
        id_ = label_ = nullptr;
        return *this;
    }
    virtual ~DeferredRowTexts() = default;

    const std::string& row_id() const {
        if (!id_) id_ = &make_row_id(id_text_);
        return *id_;
    }
    const std::string& row_label() const {
        if (!label_) label_ = &make_row_label(label_text_);
        return *label_;
    }

private:
    // The text: `storage` once filled, or a string that lives as long as this does.
    virtual const std::string& make_row_id(std::string& storage) const = 0;
    virtual const std::string& make_row_label(std::string& storage) const = 0;

    mutable const std::string* id_ = nullptr;
    mutable const std::string* label_ = nullptr;
    mutable std::string id_text_;
    mutable std::string label_text_;
};

// Texts made once and shared by every copy of the row: the cached row lists of a large
// session are copied into the shown rows on every view switch and filter keystroke, and a
// copy of a handle allocates nothing.
class FixedRowTexts final : public DeferredRowTexts {
public:
    FixedRowTexts(std::string id, std::string label) : id_(std::move(id)), label_(std::move(label)) {}

private:
    const std::string& make_row_id(std::string&) const override { return id_; }
    const std::string& make_row_label(std::string&) const override { return label_; }

    std::string id_;
    std::string label_;
};

// One navigator row: typed id, label, and the session value the row stands for.
class NavRow {
public:
    NavRow() = default;
    NavRow(std::string id, std::string label, RowData data = {})
        : data(std::move(data)), id_(std::move(id)), label_(std::move(label)) {}
    // A row whose texts `texts` makes on first read; the handle keeps their owner alive.
    NavRow(std::shared_ptr<const DeferredRowTexts> texts, RowData data)
        : data(std::move(data)), texts_(std::move(texts)) {}

    const std::string& id() const { return texts_ ? texts_->row_id() : id_; }
    const std::string& label() const { return texts_ ? texts_->row_label() : label_; }
    void set_label(std::string label) {
        own_texts();
        label_ = std::move(label);
    }

    RowData data;

private:
    void own_texts() {
        if (!texts_) return;
        id_ = texts_->row_id();
        label_ = texts_->row_label();
        texts_.reset();
    }

    std::string id_;
    std::string label_;
    std::shared_ptr<const DeferredRowTexts> texts_;
};

// The rows a view shows: a row list cached with the model, whole or the rows at some of its
// indexes (a filter), with at most one row of its own before them (a selection kept after
// its entity vanished); or rows of its own only. A view switch in a list of 148,000 rows and
// a filter keystroke then copy no row.
class ShownRows {
public:
    class iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = NavRow;
        using difference_type = std::ptrdiff_t;
        using pointer = const NavRow*;
        using reference = const NavRow&;

        iterator() = default;
        iterator(const ShownRows* rows, std::size_t i) : rows_(rows), i_(i) {}
        reference operator*() const { return (*rows_)[i_]; }
        pointer operator->() const { return &(*rows_)[i_]; }
        reference operator[](difference_type n) const { return (*rows_)[i_ + static_cast<std::size_t>(n)]; }
        iterator& operator++() { ++i_; return *this; }
        iterator operator++(int) { iterator old = *this; ++i_; return old; }
        iterator& operator--() { --i_; return *this; }
        iterator operator--(int) { iterator old = *this; --i_; return old; }
        iterator& operator+=(difference_type n) { i_ += static_cast<std::size_t>(n); return *this; }
        iterator& operator-=(difference_type n) { i_ -= static_cast<std::size_t>(n); return *this; }
        friend iterator operator+(iterator it, difference_type n) { return it += n; }
        friend iterator operator+(difference_type n, iterator it) { return it += n; }
        friend iterator operator-(iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const iterator& a, const iterator& b) {
            return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
        }
        friend bool operator==(const iterator& a, const iterator& b) { return a.i_ == b.i_; }
        friend auto operator<=>(const iterator& a, const iterator& b) { return a.i_ <=> b.i_; }

    private:
        const ShownRows* rows_ = nullptr;
        std::size_t i_ = 0;
    };

    ShownRows() = default;
    ShownRows(std::vector<NavRow> rows) : own_(std::move(rows)) {}
    ShownRows(std::initializer_list<NavRow> rows) : own_(rows) {}
    ShownRows& operator=(std::vector<NavRow> rows) {
        clear();
        own_ = std::move(rows);
        return *this;
    }
    ShownRows& operator=(std::initializer_list<NavRow> rows) { return *this = std::vector<NavRow>(rows); }

    // Every row of `list`, which the handle keeps alive.
    void show_all(std::shared_ptr<const std::vector<NavRow>> list) {
        clear();
        list_ = std::move(list);
        all_ = true;
    }
    // None of `list`'s rows yet: pick() adds them. The index storage is used again from one
    // filter keystroke to the next.
    void show_picked(std::shared_ptr<const std::vector<NavRow>> list) {
        clear();
        list_ = std::move(list);
    }
    // The list's row `i` shown after the rows picked before it, whose indexes are lower.
    void pick(std::size_t i) { picks_.push_back(static_cast<std::uint32_t>(i)); }
    // Room for the indexes of a list of `n` rows, so that no filter keystroke grows them.
    void reserve(std::size_t n) { picks_.reserve(n); }
    // `row` shown first, before the others.
    void insert_front(NavRow row) {
        if (!list_) {
            own_.insert(own_.begin(), std::move(row));
            return;
        }
        front_ = std::move(row);
    }
    void clear() {
        own_.clear();
        front_.reset();
        list_.reset();
        picks_.clear();
        all_ = false;
    }

    std::size_t size() const {
        if (!list_) return own_.size();
        return (front_ ? 1 : 0) + (all_ ? list_->size() : picks_.size());
    }
    bool empty() const { return size() == 0; }
    const NavRow& operator[](std::size_t i) const {
        if (!list_) return own_[i];
        if (front_) {
            if (i == 0) return *front_;
            --i;
        }
        return (*list_)[all_ ? i : picks_[i]];
    }
    const NavRow& at(std::size_t i) const {
        if (i >= size()) throw std::out_of_range("ShownRows::at");
        return (*this)[i];
    }
    // A row to change: the rows shown become rows of their own first.
    NavRow& edit(std::size_t i) {
        if (list_) {
            std::vector<NavRow> copy(begin(), end());
            *this = std::move(copy);
        }
        return own_.at(i);
    }
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, size()}; }

private:
    std::vector<NavRow> own_;            // when no list is shown
    std::optional<NavRow> front_;        // before the list's rows
    std::shared_ptr<const std::vector<NavRow>> list_;
    std::vector<std::uint32_t> picks_;   // the list's rows shown, unless all_
    bool all_ = false;
};

}  // namespace qv
