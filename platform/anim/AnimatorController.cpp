#include "platform/anim/AnimatorController.h"

#include <algorithm>
#include <initializer_list>
#include <nlohmann/json.hpp>

#include "platform/content/Assets.h"
#include "platform/core/JsonNumber.h"
#include "platform/core/JsonText.h"

namespace dw {

namespace {

using Json = nlohmann::json;

// A fault in a controller file: where (a path of keys and indexes) and why.
struct Fault {
    std::string where;
    std::string why;
};

std::string Quote(const std::string& s) { return "'" + s + "'"; }

void OnlyKeys(const Json& j, const std::string& where, std::initializer_list<const char*> allowed) {
    if (!j.is_object()) throw Fault{where, "expected an object"};
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::none_of(allowed.begin(), allowed.end(),
                         [&](const char* k) { return it.key() == k; }))
            throw Fault{where, "unknown key " + Quote(it.key())};
}

const Json* Find(const Json& j, const char* key) {
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

const Json& Need(const Json& j, const std::string& where, const char* key) {
    const Json* v = Find(j, key);
    if (!v) throw Fault{where, "missing " + Quote(key)};
    return *v;
}

std::string String(const Json& j, const std::string& where) {
    if (!j.is_string() || j.get<std::string>().empty())
        throw Fault{where, "expected a non-empty string"};
    return j.get<std::string>();
}

float Number(const Json& j, const std::string& where, float min) {
    float v = 0;
    if (!j.is_number()) throw Fault{where, "expected a number"};
    if (!jsonnumber::ToFloat(j, v)) throw Fault{where, "number out of the range of a float"};
    if (v < min) throw Fault{where, "must be at least " + std::to_string(min)};
    return v;
}

int Integer(const Json& j, const std::string& where) {
    int v = 0;
    if (!j.is_number_integer()) throw Fault{where, "expected a whole number"};
    if (!jsonnumber::ToWholeInt(j, v)) throw Fault{where, "number out of the range of an int"};
    return v;
}

bool Bool(const Json& j, const std::string& where) {
    if (!j.is_boolean()) throw Fault{where, "expected true or false"};
    return j.get<bool>();
}

const Json& Array(const Json& j, const std::string& where) {
    if (!j.is_array()) throw Fault{where, "expected an array"};
    return j;
}

std::string At(const std::string& where, size_t i) { return where + "[" + std::to_string(i) + "]"; }

}  // namespace

const char* KindName(AnimParamKind k) {
    switch (k) {
        case AnimParamKind::Float:
            return "float";
        case AnimParamKind::Int:
            return "int";
        case AnimParamKind::Bool:
            return "bool";
        case AnimParamKind::Trigger:
            return "trigger";
    }
    return "?";
}

int AnimatorController::FindParameter(const AnimParamName& name) const {
    if (name.foundIn_ == serial_) return name.foundAt_;
    if (paramTable_.empty()) return -1;
    const std::string_view n = name.name();
    const size_t mask = paramTable_.size() - 1;
    for (size_t slot = name.hash() & mask;; slot = (slot + 1) & mask) {
        const ParamSlot& e = paramTable_[slot];
        if (e.index < 0) return -1;
        if (e.size != n.size() || e.prefix != name.prefix()) continue;
        if (n.size() <= 8 || std::equal(n.begin() + 8, n.end(),
                                        params_[static_cast<size_t>(e.index)].name.begin() + 8)) {
            name.foundIn_ = serial_;
            name.foundAt_ = e.index;
            name.foundKind_ = params_[static_cast<size_t>(e.index)].kind;
            return e.index;
        }
    }
}

// Indexes the last parameter added; the table doubles (and is filled again) at half full.
void AnimatorController::IndexParameters() {
    auto insert = [this](size_t i) {
        const std::string& name = params_[i].name;
        const size_t mask = paramTable_.size() - 1;
        size_t slot = AnimNameHash(name) & mask;
        while (paramTable_[slot].index >= 0) slot = (slot + 1) & mask;
        paramTable_[slot] = {static_cast<int>(i), name.size(), AnimNamePrefix(name)};
    };
    if (paramTable_.size() >= 2 * params_.size()) {
        insert(params_.size() - 1);
        return;
    }
    paramTable_.assign(std::max<size_t>(8, 2 * paramTable_.size()), ParamSlot{});
    for (size_t i = 0; i < params_.size(); ++i) insert(i);
}

int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<const AnimatorController> AnimatorController::Parse(std::string_view text,
                                                                    const std::string& source,
                                                                    std::string& error) {
    if (std::string nul = jsontext::NulByte(text); !nul.empty()) {
        error = source + ": not valid JSON: " + nul;
        return nullptr;
    }
    Json root;
    try {
        root = Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {  // parse errors, and numbers past a double
        error = source + ": not valid JSON: " + e.what();
        return nullptr;
    }

    auto c = std::make_shared<AnimatorController>();
    static uint64_t serials = 0;
    c->serial_ = ++serials;
    c->source_ = source;
    try {
        OnlyKeys(root, "top level", {"parameters", "states", "defaultState", "transitions"});

        if (const Json* ps = Find(root, "parameters")) {
            Array(*ps, "parameters");
            for (size_t i = 0; i < ps->size(); ++i) {
                const Json& pj = (*ps)[i];
                const std::string at = At("parameters", i);
                OnlyKeys(pj, at, {"name", "type", "default"});
                AnimParam p;
                p.name = String(Need(pj, at, "name"), at + ".name");
                if (c->FindParameter(p.name) >= 0)
                    throw Fault{at + ".name", "parameter " + Quote(p.name) + " declared twice"};
                const std::string type = String(Need(pj, at, "type"), at + ".type");
                if (type == "float")
                    p.kind = AnimParamKind::Float;
                else if (type == "int")
                    p.kind = AnimParamKind::Int;
                else if (type == "bool")
                    p.kind = AnimParamKind::Bool;
                else if (type == "trigger")
                    p.kind = AnimParamKind::Trigger;
                else
                    throw Fault{at + ".type",
                                "unknown type " + Quote(type) + " (float, int, bool or trigger)"};
                if (const Json* d = Find(pj, "default")) {
                    const std::string dat = at + ".default";
                    switch (p.kind) {
                        case AnimParamKind::Float:
                            p.floatDefault = Number(*d, dat, -1e30f);
                            break;
                        case AnimParamKind::Int:
                            p.intDefault = Integer(*d, dat);
                            break;
                        case AnimParamKind::Bool:
                            p.boolDefault = Bool(*d, dat);
                            break;
                        case AnimParamKind::Trigger:
                            throw Fault{dat, "a trigger has no default"};
                    }
                }
                c->params_.push_back(std::move(p));
                c->IndexParameters();
            }
        }

        const Json& ss = Array(Need(root, "top level", "states"), "states");
        if (ss.empty()) throw Fault{"states", "a controller needs at least one state"};
        for (size_t i = 0; i < ss.size(); ++i) {
            const Json& sj = ss[i];
            std::string at = At("states", i);
            if (!sj.is_object()) throw Fault{at, "expected an object"};
            AnimState s;
            s.name = String(Need(sj, at, "name"), at + ".name");
            if (s.name == "*")
                throw Fault{at + ".name", "'*' stands for any state and cannot name one"};
            if (c->FindState(s.name) >= 0)
                throw Fault{at + ".name", "state " + Quote(s.name) + " declared twice"};
            at += " (" + Quote(s.name) + ")";
            OnlyKeys(sj, at, {"name", "length", "loop", "speed", "events"});
            s.length = Number(Need(sj, at, "length"), at + ".length", 0);
            if (s.length <= 0) throw Fault{at + ".length", "must be greater than 0"};
            if (const Json* l = Find(sj, "loop")) s.loop = Bool(*l, at + ".loop");
            if (const Json* sp = Find(sj, "speed")) s.speed = Number(*sp, at + ".speed", 0);
            if (const Json* es = Find(sj, "events")) {
                Array(*es, at + ".events");
                for (size_t k = 0; k < es->size(); ++k) {
                    const std::string eat = At(at + ".events", k);
                    OnlyKeys((*es)[k], eat, {"op", "time"});
                    AnimEvent e;
                    e.op = String(Need((*es)[k], eat, "op"), eat + ".op");
                    e.time = Number(Need((*es)[k], eat, "time"), eat + ".time", 0);
                    if (e.time > s.length)
                        throw Fault{eat + ".time", "past the end of the clip (length " +
                                                       std::to_string(s.length) + ")"};
                    s.events.push_back(std::move(e));
                }
                std::stable_sort(
                    s.events.begin(), s.events.end(),
                    [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
            }
            c->states_.push_back(std::move(s));
        }

        if (const Json* d = Find(root, "defaultState")) {
            const std::string name = String(*d, "defaultState");
            c->defaultState_ = c->FindState(name);
            if (c->defaultState_ < 0) throw Fault{"defaultState", "unknown state " + Quote(name)};
        }

        if (const Json* ts = Find(root, "transitions")) {
            Array(*ts, "transitions");
            for (size_t i = 0; i < ts->size(); ++i) {
                const Json& tj = (*ts)[i];
                const std::string at = At("transitions", i);
                OnlyKeys(tj, at, {"from", "to", "conditions", "exitTime", "duration", "toSelf"});
                AnimTransition t;
                const std::string from = String(Need(tj, at, "from"), at + ".from");
                if (from != "*") {
                    t.from = c->FindState(from);
                    if (t.from < 0) throw Fault{at + ".from", "unknown state " + Quote(from)};
                }
                const std::string to = String(Need(tj, at, "to"), at + ".to");
                t.to = c->FindState(to);
                if (t.to < 0) throw Fault{at + ".to", "unknown state " + Quote(to)};
                if (const Json* e = Find(tj, "exitTime")) {
                    t.hasExitTime = true;
                    t.exitTime = Number(*e, at + ".exitTime", 0);
                }
                if (const Json* d = Find(tj, "duration"))
                    t.duration = Number(*d, at + ".duration", 0);
                if (const Json* s = Find(tj, "toSelf")) t.toSelf = Bool(*s, at + ".toSelf");
                if (const Json* cs = Find(tj, "conditions")) {
                    Array(*cs, at + ".conditions");
                    for (size_t k = 0; k < cs->size(); ++k) {
                        const Json& cj = (*cs)[k];
                        const std::string cat = At(at + ".conditions", k);
                        OnlyKeys(cj, cat, {"param", "op", "value"});
                        const std::string pname = String(Need(cj, cat, "param"), cat + ".param");
                        AnimCondition cond;
                        cond.param = c->FindParameter(pname);
                        if (cond.param < 0)
                            throw Fault{cat + ".param", "unknown parameter " + Quote(pname)};
                        const AnimParamKind kind = c->params_[static_cast<size_t>(cond.param)].kind;
                        const std::string op = String(Need(cj, cat, "op"), cat + ".op");
                        struct OpName {
                            const char* name;
                            AnimConditionOp op;
                            unsigned kinds;  // bits of AnimParamKind values
                        };
                        constexpr unsigned kFloat = 1u << int(AnimParamKind::Float);
                        constexpr unsigned kInt = 1u << int(AnimParamKind::Int);
                        static const OpName ops[] = {
                            {"greater", AnimConditionOp::Greater, kFloat | kInt},
                            {"less", AnimConditionOp::Less, kFloat | kInt},
                            {"equals", AnimConditionOp::Equals, kInt},
                            {"notEquals", AnimConditionOp::NotEquals, kInt},
                            {"true", AnimConditionOp::True, 1u << int(AnimParamKind::Bool)},
                            {"false", AnimConditionOp::False, 1u << int(AnimParamKind::Bool)},
                            {"set", AnimConditionOp::Set, 1u << int(AnimParamKind::Trigger)},
                        };
                        const OpName* found = nullptr;
                        for (const OpName& o : ops)
                            if (op == o.name) found = &o;
                        if (!found) throw Fault{cat + ".op", "unknown test " + Quote(op)};
                        if (!(found->kinds & (1u << int(kind))))
                            throw Fault{cat + ".op", Quote(op) + " does not apply to " +
                                                         KindName(kind) + " parameter " +
                                                         Quote(pname)};
                        cond.op = found->op;
                        const Json* v = Find(cj, "value");
                        const bool needsValue =
                            kind == AnimParamKind::Float || kind == AnimParamKind::Int;
                        if (needsValue && !v) throw Fault{cat, "missing 'value'"};
                        if (!needsValue && v)
                            throw Fault{cat + ".value", Quote(op) + " takes no value"};
                        if (kind == AnimParamKind::Float)
                            cond.value = Number(*v, cat + ".value", -1e30f);
                        if (kind == AnimParamKind::Int) cond.intValue = Integer(*v, cat + ".value");
                        t.conditions.push_back(cond);
                    }
                }
                c->transitions_.push_back(std::move(t));
            }
        }
        c->testedWords_ = (c->params_.size() + 63) / 64;
        c->testedFrom_.assign(c->states_.size() * c->testedWords_, 0);
        c->timedExit_.assign(c->states_.size(), false);
        for (const AnimTransition& t : c->transitions_) {
            for (const AnimCondition& cond : t.conditions) {
                const auto p = static_cast<size_t>(cond.param);
                for (size_t s = 0; s < c->states_.size(); ++s)
                    if (t.from == AnimTransition::kAnyState || t.from == static_cast<int>(s))
                        c->testedFrom_[s * c->testedWords_ + (p >> 6)] |= uint64_t{1} << (p & 63);
            }
            if (!t.hasExitTime) continue;
            if (t.from == AnimTransition::kAnyState)
                c->timedExit_.assign(c->states_.size(), true);
            else
                c->timedExit_[static_cast<size_t>(t.from)] = true;
        }
    } catch (const Fault& f) {
        error = source + ": " + f.where + ": " + f.why;
        return nullptr;
    } catch (const Json::exception& e) {
        error = source + ": " + e.what();
        return nullptr;
    }
    return c;
}

std::shared_ptr<const AnimatorController> AnimatorController::LoadFile(const std::string& path,
                                                                       std::string& error) {
    const std::string full = Assets::FullPath(path);
    std::string text;
    if (!Assets::ReadText(full, text)) {
        error = path + ": cannot read " + full;
        return nullptr;
    }
    return Parse(text, path, error);
}

namespace {
const bool registered = [] {
    Assets::RegisterLoader<AnimatorController>([](const std::string& path, std::string& error) {
        return AnimatorController::LoadFile(path, error);
    });
    return true;
}();
}  // namespace

}  // namespace dw
