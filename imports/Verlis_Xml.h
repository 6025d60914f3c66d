#pragma once
// Typed read access to the two documents of a VERLIS export: the reference
// file (TLM_REFERENCE: the establishment, its neighbours, divisions, training
// modules and nomenclatures) and the pupils file (TLM_ELEVES: pupils, persons
// and the links between them). One small class per element kind, one read
// per attribute or child, named as the export names them; the parts several
// kinds share (address lines, an establishment's names, a person's) are base
// classes. The import reads by name, whatever the order in the file. Absent
// texts read "", integers that are absent, empty or not numeric throw
// xml::XmlConvertError.

#include "platform/xml/XmlDoc.h"

#include <QList>
#include <QString>

namespace tlm::imports::verlis {

class Node
{
public:
    Node() = default;
    explicit Node(xml::XmlElement e) : m_e(e) {}
    bool isPresent() const { return !m_e.isNull(); }

protected:
    QString text(const char *child) const { return m_e.child(QLatin1String(child)).text(); }
    QString attr(const char *name) const { return m_e.attribute(QLatin1String(name)); }
    int childInt(const char *child) const { return xml::toInteger(text(child)); }
    int attrInt(const char *name) const { return xml::toInteger(attr(name)); }
    xml::XmlElement sub(const char *child) const { return m_e.child(QLatin1String(child)); }

    xml::XmlElement m_e;
};

// A collection element: its items counted and indexed in document order.
template <class Item>
class List : public Node
{
public:
    List() = default;
    List(xml::XmlElement e, const char *itemName) : Node(e), m_items(e.children(QLatin1String(itemName))) {}
    int Count() const { return int(m_items.size()); }
    Item Items(int index) const { return Item(m_items.at(index)); }

private:
    QList<xml::XmlElement> m_items;
};

// The reads, each named as what it reads: a child's text, an attribute, a
// child's or an attribute's integer, a child element, a collection.
// clang-format off
#define VERLIS_TEXT(NAME) QString NAME() const { return text(#NAME); }
#define VERLIS_ATTR(NAME) QString NAME() const { return attr(#NAME); }
#define VERLIS_INT(NAME) int NAME() const { return childInt(#NAME); }
#define VERLIS_INT_ATTR(NAME) int NAME() const { return attrInt(#NAME); }
#define VERLIS_CHILD(TYPE, NAME) TYPE NAME() const { return TYPE(sub(#NAME)); }
#define VERLIS_LIST(ITEM, NAME, ITEM_NAME) List<ITEM> NAME() const { return {sub(#NAME), #ITEM_NAME}; }

// VERLIS_EACH(READ, A, B, C) is READ(A) READ(B) READ(C): each of the 64
// rescans of VERLIS_EXPAND takes one more name (64 names at least; more is a
// compile error, never a read lost).
#define VERLIS_EACH(READ, ...) __VA_OPT__(VERLIS_EXPAND(VERLIS_EACH_NEXT(READ, __VA_ARGS__)))
#define VERLIS_EACH_NEXT(READ, NAME, ...) READ(NAME) __VA_OPT__(VERLIS_EACH_AGAIN VERLIS_PARENS(READ, __VA_ARGS__))
#define VERLIS_EACH_AGAIN() VERLIS_EACH_NEXT
#define VERLIS_PARENS ()
#define VERLIS_EXPAND(...) VERLIS_EXPAND16(VERLIS_EXPAND16(VERLIS_EXPAND16(VERLIS_EXPAND16(__VA_ARGS__))))
#define VERLIS_EXPAND16(...) VERLIS_EXPAND4(VERLIS_EXPAND4(VERLIS_EXPAND4(VERLIS_EXPAND4(__VA_ARGS__))))
#define VERLIS_EXPAND4(...) VERLIS_EXPAND1(VERLIS_EXPAND1(VERLIS_EXPAND1(VERLIS_EXPAND1(__VA_ARGS__))))
#define VERLIS_EXPAND1(...) __VA_ARGS__
// clang-format on

class Parametres : public Node
{
public:
    using Node::Node;
    VERLIS_EACH(VERLIS_TEXT, UAJ, ANNEE_SCOLAIRE, DATE_EXPORT, HORODATAGE)
};

// ---- parts several element kinds share

class AddressLines : public Node
{
public:
    using Node::Node;
    VERLIS_EACH(VERLIS_TEXT, LIGNE1_ADRESSE, LIGNE2_ADRESSE, LIGNE3_ADRESSE, LIGNE4_ADRESSE)
};

// The lines with the post-office box and the town abroad.
class PostalLines : public AddressLines
{
public:
    using AddressLines::AddressLines;
    VERLIS_EACH(VERLIS_TEXT, BOITE_POSTALE, COMMUNE_ETRANGERE)
};

// Another establishment as both files describe it.
class NamedPlace : public PostalLines
{
public:
    using PostalLines::PostalLines;
    VERLIS_EACH(VERLIS_TEXT, SIGLE, DENOM_PRINC, DENOM_COMPL, LL_COMMUNE_INSEE)
};

// A nomenclature's entry.
class Labels : public Node
{
public:
    using Node::Node;
    VERLIS_EACH(VERLIS_TEXT, LIBELLE_COURT, LIBELLE_LONG)
};

// ---- reference file

class Mef : public Node
{
public:
    using Node::Node;
    VERLIS_ATTR(CODE_MEF)
    VERLIS_EACH(VERLIS_TEXT, FORMATION, SPECIALITE, LIBELLE_LONG)
};

class Regime : public Labels
{
public:
    using Labels::Labels;
    VERLIS_ATTR(CODE_REGIME)
};

class LienParente : public Labels
{
public:
    using Labels::Labels;
    VERLIS_ATTR(CODE_PARENTE)
};

class Etablissement : public NamedPlace
{
public:
    using NamedPlace::NamedPlace;
    VERLIS_ATTR(CODE_RNE)
    VERLIS_EACH(VERLIS_TEXT, CODE_SECTEUR, CODE_POSTAL)
};

class Division : public Node
{
public:
    using Node::Node;
    VERLIS_ATTR(CODE_STRUCTURE)
    VERLIS_TEXT(LIBELLE_LONG)
};

// The establishment itself (DONNEES/UAJ).
class Uaj : public AddressLines
{
public:
    using AddressLines::AddressLines;
    VERLIS_EACH(VERLIS_TEXT, NUM_SIREN, DENOM_PRINC, DENOM_COMPL, NOM_RESP, QUAL_RESP, SIGLE, CODE_ACADEMIE, BOITE_POST,
                COMMUNE_ETRANGERE, TELEPHONE, SECTEUR_CODE, CODE_POSTAL, LIBELLE_POSTAL)
};

class DonneesReference : public Node
{
public:
    using Node::Node;
    VERLIS_LIST(Mef, MEFS, MEF)
    VERLIS_LIST(Regime, REGIMES, REGIME)
    VERLIS_LIST(LienParente, LIENS_PARENTE, LIEN_PARENTE)
    VERLIS_LIST(Etablissement, ETABLISSEMENTS, ETABLISSEMENT)
    VERLIS_LIST(Division, DIVISIONS, DIVISION)
    VERLIS_CHILD(Uaj, UAJ)
};

// ---- pupils file

class Adresse : public PostalLines
{
public:
    using PostalLines::PostalLines;
    VERLIS_EACH(VERLIS_TEXT, CODE_POSTAL, CODE_COMMUNE_INSEE, LL_PAYS, CODE_DEPARTEMENT, LIBELLE_POSTAL)
};

// A pupil or a person: the name, the telephones and the address.
class Person : public Node
{
public:
    using Node::Node;
    VERLIS_EACH(VERLIS_TEXT, NOM, PRENOM, TEL_PERSONNEL, TEL_PORTABLE, TEL_PROFESSIONNEL)
    VERLIS_CHILD(Adresse, ADRESSE)
};

// The pupil's establishment of last year.
class ScolariteAnDernier : public NamedPlace
{
public:
    using NamedPlace::NamedPlace;
    VERLIS_TEXT(CODE_RNE)
};

class Eleve : public Person
{
public:
    using Person::Person;
    VERLIS_EACH(VERLIS_INT_ATTR, ELEVE_ID, ELENOET)
    // The attribute as written, for messages.
    QString eleveIdText() const { return attr("ELEVE_ID"); }
    VERLIS_EACH(VERLIS_TEXT, PRENOM2, PRENOM3, DATE_NAISS, DATE_SORTIE, CODE_REGIME, DATE_ENTREE, CODE_STRUCTURE,
                VILLE_NAISS, CODE_SEXE, CODE_MEF, CODE_DEPARTEMENT_NAISS, CODE_COMMUNE_INSEE_NAISS,
                LL_COMMUNE_INSEE_NAISS)
    VERLIS_INT(ADHESION_TRANSPORT)
    VERLIS_CHILD(ScolariteAnDernier, SCOLARITE_AN_DERNIER)
};

class Personne : public Person
{
public:
    using Person::Person;
    VERLIS_INT_ATTR(PERSONNE_ID)
    QString personneIdText() const { return attr("PERSONNE_ID"); }
    VERLIS_TEXT(MEL)
};

// A link between a pupil and a person; ELEVE_ID is a child element here.
class ResponsableEleve : public Node
{
public:
    using Node::Node;
    VERLIS_EACH(VERLIS_INT, ELEVE_ID, PERSONNE_ID, RESP_LEGAL, PERS_CONTACT)
    QString personneIdText() const { return text("PERSONNE_ID"); }
    VERLIS_TEXT(CODE_PARENTE)
};

class DonneesEleves : public Node
{
public:
    using Node::Node;
    VERLIS_LIST(Eleve, ELEVES, ELEVE)
    VERLIS_LIST(Personne, PERSONNES, PERSONNE)
    VERLIS_LIST(ResponsableEleve, RESPONSABLES, RESPONSABLE_ELEVE)
};

// The root of either file.
template <class Donnees>
class Document : public Node
{
public:
    using Node::Node;
    VERLIS_ATTR(VERSION)
    VERLIS_CHILD(Parametres, PARAMETRES)
    VERLIS_CHILD(Donnees, DONNEES)
};

using TlmReference = Document<DonneesReference>;
using TlmEleves = Document<DonneesEleves>;

#undef VERLIS_TEXT
#undef VERLIS_ATTR
#undef VERLIS_INT
#undef VERLIS_INT_ATTR
#undef VERLIS_CHILD
#undef VERLIS_LIST
#undef VERLIS_EACH
#undef VERLIS_EACH_NEXT
#undef VERLIS_EACH_AGAIN
#undef VERLIS_PARENS
#undef VERLIS_EXPAND
#undef VERLIS_EXPAND16
#undef VERLIS_EXPAND4
#undef VERLIS_EXPAND1

} // namespace tlm::imports::verlis
