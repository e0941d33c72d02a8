// A view that keeps a writable document: the one-door check must refuse it.
#pragma once
class View {
public:
    explicit View(tesk::Document& doc) : m_doc(doc) {}

private:
    tesk::Document& m_doc;
};
