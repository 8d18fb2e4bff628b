#ifndef DisplayProperties_h
#define DisplayProperties_h

#include <memory>

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

class QXmlStreamWriter;

namespace Tavi {
  class FileName;
  class Project;
  class PvlObject;
  class XmlStackedHandlerReader;

  /**
   * How one project data object is shown: a display name and a map from
   * property bits to values. Views announce the bits they show with
   * addSupport() and hear propertyChanged() only for those; values of bits
   * nobody shows are still kept and saved.
   *
   * The map travels in project files and mosaic project files as the bytes
   * of a Qt 4.8 data stream (version 12) in lower-case hexadecimal, so that
   * files written by earlier versions keep reading: the stream version is
   * pinned, since later versions write invalid values differently.
   */
  class DisplayProperties : public QObject {
      Q_OBJECT

    public:
      DisplayProperties(QString displayName, QObject *parent = nullptr);
      //! Reads itself from the displayProperties element the reader stands at; no parent.
      DisplayProperties(XmlStackedHandlerReader *reader, QObject *parent = nullptr);
      ~DisplayProperties() override;

      QString displayName() const;
      void setDisplayName(QString displayName);

      void addSupport(int property);
      //! True when every bit of the argument is supported (so 0 always is).
      bool supports(int property) const;

      void setValue(int property, QVariant value);
      //! The stored value; an unset key gets an invalid value stored, which is saved too.
      QVariant getValue(int property) const;

      PvlObject toPvl() const;
      void fromPvl(const PvlObject &object);

      void save(QXmlStreamWriter &stream, const Project *project, FileName newProjectRoot) const;

      //! The value map as the hexadecimal text of its stream bytes.
      static QString encodeValues(const QMap<int, QVariant> &values);
      //! Reads a map back; non-hexadecimal characters are skipped, a damaged stream gives an empty map.
      static QMap<int, QVariant> decodeValues(const QString &hexValues);

    signals:
      void propertyChanged(DisplayProperties *);
      void supportAdded(int);

    protected:
      //! Adds the bits; true when some were new.
      bool storeSupport(int property);
      //! Stores the value; true when it changed and the property is supported.
      bool storeValue(int property, const QVariant &value);
      const QMap<int, QVariant> &values() const;
      void replaceValues(const QMap<int, QVariant> &values);

      class XmlHandler;
      //! Pushes a handler that fills this object from the element the reader stands at.
      void readFrom(XmlStackedHandlerReader *reader);

    private:
      QString m_displayName;
      int m_supportedProperties;
      mutable QMap<int, QVariant> m_propertyValues;
      std::unique_ptr<XmlHandler> m_xmlHandler;
  };
}

#endif
